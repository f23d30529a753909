// The schedule view of the report page: a frozen activity sheet on the left, the chart on the
// right, the axis and the column header fixed above them. Only the rows in view are drawn, so
// a page of tens of thousands of activities scrolls as fast as one of a few. The data comes
// from the JSON in #schedule-data (written by zebapp.SchedulePage); nothing is fetched.
(function () {
  'use strict';
  const D = JSON.parse(document.getElementById('schedule-data').textContent);
  const ROW = 22;
  const HEAD = 42;
  const HPD = D.hoursPerDay;
  const DAY_MS = 86400000;
  const SCALES = {day: 28, week: 7, month: 2.2, quarter: 0.75, year: 0.22};
  const MAX_WIDTH = 8e6;
  const SVGNS = 'http://www.w3.org/2000/svg';
  const TYPES = ['FS', 'SS', 'FF'];
  const n = D.id.length;

  // ---- the calendar: working days from the first working day of the project
  const [sy, sm, sd] = D.start.split('-').map(Number);
  const startEpoch = Date.UTC(sy, sm - 1, sd) / DAY_MS;
  const isoDay = (epoch) => ((Math.floor(epoch) + 3) % 7 + 7) % 7 + 1; // 1970-01-01: Thursday (4)
  const startPos = ((isoDay(startEpoch) - D.weekStart) % 7 + 7) % 7;
  function dateOfDay(day) {
    const counted = day + startPos;
    const weeks = Math.floor(counted / D.daysPerWeek);
    const rest = counted - weeks * D.daysPerWeek;
    return startEpoch + weeks * 7 + rest - startPos;
  }
  function dateText(epoch) {
    return new Date(epoch * DAY_MS).toISOString().slice(0, 10);
  }
  const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov',
    'Dec'];
  // The day of the hour that a time begins in.
  const startDay = (h) => Math.floor(h / HPD + 1e-9);
  // The position of a working time on the calendar, in days from the epoch: a start at the
  // beginning of its hour's day, a finish at the end of the day of its last hour.
  function timeAt(h, finish) {
    const day = finish ? Math.ceil(h / HPD - 1e-9) - 1 : startDay(h);
    return dateOfDay(day) + (h / HPD - day);
  }
  // A milestone on its day: at the hour it falls on, at the end of the day when the schedule
  // dates it on the day before the hour.
  const milestoneAt = (i) => dateOfDay(D.esd[i]) + Math.min(1, Math.max(0, D.es[i] / HPD -
    D.esd[i]));
  const days = (h) => {
    const v = Math.round(h / HPD * 100) / 100;
    return String(v);
  };
  const hours = (h) => String(Math.round(h * 1000) / 1000);
  const dated = (i) => D.es[i] !== null;

  // ---- the span and the scale
  const finishEpoch = D.finish > 0 ? timeAt(D.finish, true) : startEpoch + 1;
  const origin = startEpoch - 3;
  const spanDays = Math.max(14, finishEpoch - origin + 10);
  const SHEET_COLUMNS = [
    {key: 'id', title: 'Activity', width: 100},
    {key: 'de', title: 'Description', width: 170},
    {key: 'od', title: 'Orig. (d)', width: 48, num: true},
    {key: 'rd', title: 'Rem. (d)', width: 48, num: true},
    {key: 'es', title: 'Early start', width: 78},
    {key: 'ef', title: 'Early finish', width: 78},
    {key: 'ls', title: 'Late start', width: 78},
    {key: 'lf', title: 'Late finish', width: 78},
    {key: 'tf', title: 'Float (d)', width: 52, num: true},
  ];
  const baselines = D.baseline ? new Map(D.baseline.i.map((a, k) => [a, k])) : null;
  const state = {
    scale: 'fit', perDay: 1, group: D.group, collapsed: new Set(), filter: false, floatDays: 5,
    selected: -1, codeColumns: [], rows: [], rowOf: new Int32Array(n).fill(-1),
  };

  // ---- adjacency: links by activity
  const linkCount = D.link.f.length;
  function byEnd(ends) {
    const first = new Int32Array(n + 1);
    for (let k = 0; k < linkCount; k++) first[ends[k] + 1]++;
    for (let i = 0; i < n; i++) first[i + 1] += first[i];
    const fill = first.slice(0, n);
    const list = new Int32Array(linkCount);
    for (let k = 0; k < linkCount; k++) list[fill[ends[k]]++] = k;
    return {first, list};
  }
  const succ = byEnd(D.link.f);
  const pred = byEnd(D.link.t);

  // ---- elements
  const $ = (id) => document.getElementById(id);
  const view = $('sv-view');
  const inner = $('sv-inner');
  const stage = $('sv-stage');
  const sheetHead = $('sv-sheet-head');
  const sheetBody = $('sv-sheet-body');
  const axis = $('sv-axis');
  const chart = $('sv-chart');
  const detail = $('sv-detail');
  const esc = (s) => String(s).replace(/[&<>"']/g,
    (c) => ({'&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;'}[c]));

  function columns() {
    const cols = SHEET_COLUMNS.slice();
    for (const t of state.codeColumns) cols.push({code: t, title: D.types[t].title, width: 96});
    if (baselines) {
      cols.push({key: 'sv', title: 'Start var. (d)', width: 58, num: true});
      cols.push({key: 'fv', title: 'Finish var. (d)', width: 58, num: true});
    }
    return cols;
  }
  function sheetWidth() {
    return columns().reduce((w, c) => w + c.width, 0);
  }
  function sheetShown() {
    return Math.min(sheetWidth(), Math.floor(view.clientWidth * 0.62));
  }

  function cell(c, i) {
    switch (c.key) {
      case 'id': return D.id[i];
      case 'de': return D.de[i];
      case 'od': return days(D.od[i]);
      case 'rd': return days(D.rd[i]);
      case 'es': case 'ef': case 'ls': case 'lf':
        return dated(i) ? dateText(dateOfDay(D[c.key + 'd'][i])) : '-';
      case 'tf': return dated(i) ? days(D.tf[i]) : 'loop';
      case 'sv': case 'fv': {
        const k = baselines.get(i);
        if (k === undefined) return '';
        const v = D.baseline[c.key][k];
        return (v > 0 ? '+' : '') + v;
      }
      default: {
        const v = D.codes[c.code][i];
        return v < 0 ? '' : D.types[c.code].labels[v];
      }
    }
  }

  // ---- rows: groups of the chosen code type, each with its activities unless collapsed
  function groupOf(i) {
    if (state.group < 0) return 0;
    const v = D.codes[state.group][i];
    return v < 0 ? D.types[state.group].labels.length : v;
  }
  function groupLabel(g) {
    if (state.group < 0) return 'All activities';
    const t = D.types[state.group];
    return g < t.labels.length ? t.labels[g] : 'No ' + t.title;
  }
  function passes(i) {
    if (!state.filter) return true;
    return dated(i) && D.tf[i] <= state.floatDays * HPD + 1e-9;
  }
  function layout() {
    const groups = state.group < 0 ? 1 : D.types[state.group].labels.length + 1;
    const members = Array.from({length: groups}, () => []);
    for (let i = 0; i < n; i++) members[groupOf(i)].push(i);
    const rows = [];
    state.rowOf.fill(-1);
    for (let g = 0; g < groups; g++) {
      const all = members[g];
      if (!all.length) continue;
      const shown = all.filter(passes);
      if (state.filter && !shown.length) continue;
      // The span in hours for the bar, and in the days the schedule dates its members on (a
      // milestone at a day boundary lies on the day of what drives it) for the dates.
      let from = Infinity, to = -Infinity, fromDay = Infinity, toDay = -Infinity, critical = 0;
      for (const i of all) {
        if (!dated(i)) continue;
        if (D.cr[i]) critical++;
        from = Math.min(from, D.es[i]);
        to = Math.max(to, D.ef[i]);
        fromDay = Math.min(fromDay, D.esd[i]);
        toDay = Math.max(toDay, D.efd[i]);
      }
      const total = D.summary ? D.summary.groups[g] : null;
      rows.push({group: g, label: groupLabel(g), count: total ? total.count : all.length,
        shown: shown.length, critical: total ? total.critical : critical,
        from: total ? total.from : from, to: total ? total.to : to,
        fromDay: total ? total.fromDay : fromDay, toDay: total ? total.toDay : toDay});
      if (state.collapsed.has(g)) continue;
      for (const i of shown) {
        state.rowOf[i] = rows.length;
        rows.push({i});
      }
    }
    state.rows = rows;
    size();
  }
  // The scrolled area: the sheet and the chart at the scale, the rows.
  function size() {
    const width = sheetShown() + spanDays * state.perDay;
    inner.style.width = Math.ceil(width) + 'px';
    inner.style.height = (HEAD + state.rows.length * ROW + 16) + 'px';
    sizeStage();
  }
  function sizeStage() {
    stage.style.width = view.clientWidth + 'px';
    stage.style.height = view.clientHeight + 'px';
  }

  // ---- the scale
  function fitPerDay() {
    const room = Math.max(200, view.clientWidth - sheetShown() - 24);
    return room / (finishEpoch - origin + 6);
  }
  function setScale(name, keepCentre = true) {
    const room = view.clientWidth - sheetShown();
    let centre = (view.scrollLeft + room / 2) / state.perDay;
    if (state.scale === 'fit') {
      // From the whole project to a scale: the dates of the rows in view come to the middle.
      const first = Math.floor(view.scrollTop / ROW);
      const starts = [];
      const inView = Math.ceil((view.clientHeight - HEAD) / ROW);
      for (let r = first; r < Math.min(state.rows.length, first + inView); r++) {
        const i = state.rows[r].i;
        if (i !== undefined && dated(i)) starts.push(timeAt(D.es[i], false) - origin);
      }
      if (starts.length) centre = starts.sort((a, b) => a - b)[starts.length >> 1];
    }
    state.scale = name;
    let perDay = name === 'fit' ? fitPerDay() : SCALES[name];
    perDay = Math.min(perDay, MAX_WIDTH / spanDays);
    state.perDay = perDay;
    view.dataset.scale = name;
    view.dataset.perDay = perDay.toFixed(4);
    for (const b of document.querySelectorAll('[data-scale]')) {
      b.classList.toggle('on', b.dataset.scale === name);
    }
    size();
    view.scrollLeft = name === 'fit' || !keepCentre ? 0 : Math.max(0, centre * perDay - room / 2);
    render();
  }
  const x = (epoch) => (epoch - origin) * state.perDay;

  // ---- drawing
  let pending = 0;
  const drawnAt = {top: -1, left: -1};
  function schedule() {
    if (!pending) {
      pending = requestAnimationFrame(() => {
        pending = 0;
        // A scroll that a zoom or a go-to made has been drawn already.
        if (view.scrollTop !== drawnAt.top || view.scrollLeft !== drawnAt.left) render();
      });
    }
  }
  function svg(tag, attrs, parent) {
    const e = document.createElementNS(SVGNS, tag);
    for (const k in attrs) e.setAttribute(k, attrs[k]);
    if (parent) parent.appendChild(e);
    return e;
  }
  function ticks(from, to) {
    // Lower tier: the unit of the scale; upper tier: the unit above it.
    const p = state.perDay;
    const lower = p >= 18 ? 'day' : p >= 3 ? 'week' : p >= 1 ? 'month' : p >= 0.3 ? 'quarter'
      : 'year';
    const upper = {day: 'month', week: 'month', month: 'year', quarter: 'year', year: null}[lower];
    return {lower, upper, lowerTicks: unitTicks(lower, from, to), upperTicks: upper
      ? unitTicks(upper, from, to) : []};
  }
  function unitTicks(unit, from, to) {
    const out = [];
    let d = new Date(Math.floor(from) * DAY_MS);
    if (unit === 'day') {
      for (let e = Math.floor(from); e <= to; e++) {
        const t = new Date(e * DAY_MS);
        out.push({at: e, label: String(t.getUTCDate()), off: isoDay(e) >= 6});
      }
      return out;
    }
    if (unit === 'week') {
      let e = Math.floor(from) - ((isoDay(Math.floor(from)) - D.weekStart + 7) % 7);
      for (; e <= to; e += 7) {
        const t = new Date(e * DAY_MS);
        out.push({at: e, label: t.getUTCDate() + ' ' + MONTHS[t.getUTCMonth()]});
      }
      return out;
    }
    const step = unit === 'month' ? 1 : unit === 'quarter' ? 3 : 12;
    let y = d.getUTCFullYear(), m = d.getUTCMonth() - d.getUTCMonth() % step;
    for (;;) {
      const e = Date.UTC(y, m, 1) / DAY_MS;
      if (e > to) break;
      out.push({at: e, label: unit === 'month' ? MONTHS[m] + (step === 1 && state.perDay < 1.2
        ? '' : ' ' + y) : unit === 'quarter' ? 'Q' + (m / 3 + 1) + ' ' + y : String(y)});
      m += step;
      if (m >= 12) { y += Math.floor(m / 12); m %= 12; }
    }
    return out;
  }

  function render() {
    const cols = columns();
    const sw = sheetShown();
    const vw = view.clientWidth, vh = view.clientHeight;
    const st = view.scrollTop, sl = view.scrollLeft;
    drawnAt.top = st;
    drawnAt.left = sl;
    const cw = Math.max(0, vw - sw), ch = Math.max(0, vh - HEAD);
    const first = Math.max(0, Math.floor(st / ROW));
    const last = Math.min(state.rows.length, first + Math.ceil(ch / ROW) + 1);

    // The column header and the sheet's rows.
    sheetHead.style.width = sheetBody.style.width = sw + 'px';
    sheetHead.innerHTML = cols.map((c) => '<div class="sv-c' + (c.num ? ' num' : '') +
      '" style="width:' + c.width + 'px">' + esc(c.title) + '</div>').join('');
    let html = '';
    for (let r = first; r < last; r++) {
      const row = state.rows[r];
      const top = r * ROW - st;
      if (row.i === undefined) {
        const closed = state.collapsed.has(row.group);
        // A flex row drops an item's leading blank: the count keeps its space as a no-break one.
        html += '<div class="sv-row sv-group" data-group="' + row.group + '" style="top:' + top +
          'px"><button class="sv-toggle" data-toggle="' + row.group + '" aria-expanded="' +
          !closed + '">' + (closed ? '\u25b6' : '\u25bc') + '</button><span>' + esc(row.label) +
          '</span><span class="sv-count">\u00a0\u2013 ' + row.count + (row.count === 1 ? ' activity' :
          ' activities') + ', ' + row.critical + ' critical' + (D.summary && row.shown <
          row.count ? ', ' + row.shown + ' listed' : '') + '</span></div>';
        continue;
      }
      const i = row.i;
      html += '<div class="sv-row' + (D.cr[i] ? ' critical' : '') + (i === state.selected ?
        ' selected' : '') + '" data-i="' + i + '" data-id="' + esc(D.id[i]) + '" style="top:' +
        top + 'px">' + cols.map((c) => '<div class="sv-c' + (c.num ? ' num' : '') +
        '" style="width:' + c.width + 'px">' + esc(cell(c, i)) + '</div>').join('') + '</div>';
    }
    sheetBody.innerHTML = html;

    // The axis over the visible dates.
    axis.style.left = chart.style.left = sw + 'px';
    axis.setAttribute('width', cw);
    chart.setAttribute('width', cw);
    chart.setAttribute('height', ch);
    const from = origin + sl / state.perDay, to = origin + (sl + cw) / state.perDay;
    const t = ticks(from, to);
    axis.textContent = '';
    chart.textContent = '';
    const g = svg('g', {transform: 'translate(' + (-sl) + ',0)'}, axis);
    t.upperTicks.forEach((k, j) => {
      svg('line', {class: 'tick', x1: x(k.at), x2: x(k.at), y1: 0, y2: HEAD / 2}, g);
      // The label of a unit begun left of the view stays in view while there is room for it.
      const next = t.upperTicks[j + 1];
      const at = Math.max(x(k.at), sl);
      if (next && x(next.at) - at < 64) return;
      svg('text', {class: 'upper', x: at + 3, y: 15}, g).textContent = k.label;
    });
    const lowerRoom = (t.lower === 'day' ? 1 : t.lower === 'week' ? 7 : t.lower === 'month' ? 30
      : t.lower === 'quarter' ? 91 : 365) * state.perDay;
    const every = Math.max(1, Math.ceil(34 / lowerRoom));
    t.lowerTicks.forEach((k, j) => {
      svg('line', {class: 'tick', x1: x(k.at), x2: x(k.at), y1: HEAD / 2, y2: HEAD}, g);
      if (j % every === 0 && lowerRoom * every >= 22) {
        svg('text', {class: 'lower', x: x(k.at) + 2, y: HEAD - 6, 'data-tick': dateText(k.at)}, g)
          .textContent = k.label;
      }
    });
    axis.dataset.unit = t.lower;
    axis.dataset.upper = t.upper || '';

    const c = svg('g', {transform: 'translate(' + (-sl) + ',' + (-st) + ')'}, chart);
    // Grid: weekends at the day scale, the lower ticks otherwise.
    for (const k of t.lowerTicks) {
      if (t.lower === 'day' && k.off) {
        svg('rect', {class: 'off', x: x(k.at), y: st, width: state.perDay, height: ch}, c);
      } else if (t.lower !== 'day' || lowerRoom >= 14) {
        svg('line', {class: 'grid', x1: x(k.at), x2: x(k.at), y1: st, y2: st + ch}, c);
      }
    }
    for (let r = first; r < last; r++) {
      const row = state.rows[r];
      const y = r * ROW;
      if (row.i === undefined) {
        if (row.from <= row.to) {
          // From the earliest member's drawn start to the latest's drawn finish: a milestone
          // dated on the day before its hour stands at that day's end, one on the day of its
          // hour at that day's beginning.
          const x1 = x(Math.min(timeAt(row.from, false), dateOfDay(row.fromDay) + 1));
          const x2 = x(Math.max(timeAt(row.to, true), dateOfDay(row.toDay)));
          const bar = svg('path', {class: 'summary', 'data-group': row.group, d: 'M' + x1 + ',' +
            (y + 6) + 'H' + x2 + 'v9l-4,-4H' + (x1 + 4) + 'l-4,4z'}, c);
          svg('title', {}, bar).textContent = row.label + ': ' +
            dateText(dateOfDay(row.fromDay)) + ' to ' + dateText(dateOfDay(row.toDay));
        }
        continue;
      }
      drawActivity(c, row.i, y);
    }
    drawLinks(c, first, last);
    // The project's start and finish lines.
    for (const [cls, at, text] of [['start', startEpoch, 'Start ' + D.start],
      ['finish', finishEpoch, 'Finish ' + D.finishDate]]) {
      svg('line', {class: 'projline ' + cls, x1: x(at), x2: x(at), y1: st, y2: st + ch}, c);
      svg('text', {class: 'projlabel', x: x(at) + (cls === 'finish' ? -4 : 4), y: st + ch - 6,
        'text-anchor': cls === 'finish' ? 'end' : 'start'}, c).textContent = text;
    }
    view.dataset.first = first;
    view.dataset.last = last;
  }

  function drawActivity(c, i, y) {
    if (!dated(i)) {
      svg('text', {class: 'undated', x: view.scrollLeft + 4, y: y + 15}, c).textContent =
        'no dates: in a loop or after one';
      return;
    }
    const k = baselines ? baselines.get(i) : undefined;
    if (k !== undefined) {
      const b1 = x(D.baseline.es[k] / 1), b2 = x(D.baseline.ef[k] / 1);
      svg('rect', {class: 'baseline', 'data-i': i, x: b1, y: y + 16, width: Math.max(2, b2 - b1),
        height: 3}, c);
    }
    const x1 = x(D.ef[i] <= D.es[i] ? milestoneAt(i) : timeAt(D.es[i], false));
    const critical = D.cr[i] === 1;
    let e;
    if (D.ef[i] <= D.es[i]) {
      e = svg('path', {class: 'milestone' + (critical ? ' critical' : ''), 'data-i': i,
        d: 'M' + x1 + ',' + (y + 4) + 'l6,7l-6,7l-6,-7z'}, c);
    } else {
      const x2 = x(timeAt(D.ef[i], true));
      e = svg('rect', {class: 'bar' + (critical ? ' critical' : ''), 'data-i': i, x: x1,
        y: y + 5, width: Math.max(2, x2 - x1), height: 11, rx: 1}, c);
    }
    if (i === state.selected) e.classList.add('selected');
    svg('title', {}, e).textContent = D.id[i] + ' ' + D.de[i] + ': ' +
      cell({key: 'es'}, i) + ' to ' + cell({key: 'ef'}, i) + ', float ' + days(D.tf[i]) +
      ' d' + (critical ? ', critical' : '');
  }

  // Relationship lines: the critical path's, and the selected activity's predecessors and
  // successors; never all at once.
  function drawLinks(c, first, last) {
    const drawn = new Set();
    const layer = svg('g', {class: 'links'}, c);
    const draw = (k, cls) => {
      if (drawn.has(k)) return;
      const a = D.link.f[k], b = D.link.t[k];
      const ra = state.rowOf[a], rb = state.rowOf[b];
      if (ra < 0 || rb < 0 || !dated(a) || !dated(b) || a === b) return;
      drawn.add(k);
      const ty = D.link.ty[k];
      const at = (i, fin) => D.ef[i] <= D.es[i] ? milestoneAt(i) : timeAt(fin ? D.ef[i] : D.es[i],
        fin);
      const xa = x(at(a, ty !== 1)), xb = x(at(b, ty === 2));
      const ya = ra * ROW + 11, yb = rb * ROW + 11;
      const bend = ty === 2 ? Math.max(xa, xb) + 8 : ty === 1 ? Math.min(xa, xb) - 8 : xa + 5;
      const d = 'M' + xa + ',' + ya + 'H' + bend + 'V' + yb + 'H' + xb;
      svg('path', {class: 'link ' + TYPES[ty] + ' ' + cls, d, 'data-from': D.id[a],
        'data-to': D.id[b], 'data-type': TYPES[ty], 'marker-end': 'url(#sv-arrow-' + cls + ')'},
        layer);
    };
    if (state.selected >= 0) {
      const i = state.selected;
      for (let e = pred.first[i]; e < pred.first[i + 1]; e++) draw(pred.list[e], 'sel');
      for (let e = succ.first[i]; e < succ.first[i + 1]; e++) draw(succ.list[e], 'sel');
    }
    // Critical links between activities of the rows in view or next to them.
    const margin = 200;
    for (let r = Math.max(0, first - margin); r < Math.min(state.rows.length, last + margin); r++) {
      const i = state.rows[r].i;
      if (i === undefined || !D.cr[i]) continue;
      for (let e = succ.first[i]; e < succ.first[i + 1]; e++) {
        const k = succ.list[e];
        if (D.cr[D.link.t[k]] && D.link.drv[k]) draw(k, 'crit');
      }
    }
  }

  // ---- the detail of the selected activity
  function linkLine(k, other, dir) {
    const lag = D.link.lag[k];
    return '<li><a href="#" data-goto="' + esc(D.id[other]) + '">' + esc(D.id[other]) + '</a> ' +
      esc(D.de[other]) + ' <span class="sv-count">' + dir + ' ' + TYPES[D.link.ty[k]] +
      (lag ? ', lag ' + days(lag) + ' d (' + hours(lag) + ' h)' : '') + '</span></li>';
  }
  function showDetail() {
    const i = state.selected;
    if (i < 0) { detail.hidden = true; return; }
    detail.hidden = false;
    const both = (h) => days(h) + ' d (' + hours(h) + ' h)';
    const when = (key, h) => esc(cell({key}, i)) + ', working hour ' + hours(h);
    let rows = [['Description', esc(D.de[i])],
      ['Original duration', both(D.od[i])], ['Remaining duration', both(D.rd[i])]];
    if (D.nb[i]) rows.push(['Start not before', esc(D.nb[i])]);
    if (dated(i)) {
      rows.push(['Early start', when('es', D.es[i])], ['Early finish', when('ef', D.ef[i])],
        ['Late start', when('ls', D.ls[i])], ['Late finish', when('lf', D.lf[i])],
      ['Total float', both(D.tf[i]) + (D.cr[i] ? ', critical' : '')]);
    } else {
      rows.push(['Dates', 'none: in a loop of relationships or after one']);
    }
    D.types.forEach((t, j) => {
      const v = D.codes[j][i];
      if (v >= 0) rows.push([esc(t.title), esc(t.labels[v])]);
    });
    const k = baselines ? baselines.get(i) : undefined;
    if (k !== undefined) {
      rows.push(['Earlier revision', dateText(Math.floor(D.baseline.es[k])) + ' to ' +
        dateText(Math.ceil(D.baseline.ef[k]) - 1) + '; start ' + cell({key: 'sv'}, i) +
        ' d, finish ' + cell({key: 'fv'}, i) + ' d']);
    }
    let links = '';
    for (let e = pred.first[i]; e < pred.first[i + 1]; e++) {
      links += linkLine(pred.list[e], D.link.f[pred.list[e]], 'predecessor,');
    }
    for (let e = succ.first[i]; e < succ.first[i + 1]; e++) {
      links += linkLine(succ.list[e], D.link.t[succ.list[e]], 'successor,');
    }
    detail.innerHTML = '<h3>' + esc(D.id[i]) + '</h3><table>' + rows.map((r) => '<tr><th>' +
      r[0] + '</th><td>' + r[1] + '</td></tr>').join('') + '</table>' +
      (links ? '<ul class="sv-links">' + links + '</ul>' : '<p>No relationships.</p>');
  }

  // ---- actions
  function select(i) {
    state.selected = i;
    view.dataset.selected = i < 0 ? '' : D.id[i];
    showDetail();
    render();
  }
  // Scrolls to activity i (opening its group and leaving the filter when they hide it) and
  // selects it.
  function goTo(i) {
    if (i < 0) return false;
    if (state.rowOf[i] < 0) {
      if (state.filter && !passes(i)) setFilter(false);
      state.collapsed.delete(groupOf(i));
      layout();
    }
    const r = state.rowOf[i];
    const ch = view.clientHeight - HEAD;
    view.scrollTop = Math.max(0, r * ROW - ch / 2);
    if (dated(i)) {
      const room = view.clientWidth - sheetShown();
      const at = x(timeAt(D.es[i], false));
      if (at < view.scrollLeft + 20 || at > view.scrollLeft + room - 40) {
        view.scrollLeft = Math.max(0, at - room / 3);
      }
    }
    select(i);
    // The view itself comes into the window when part of it is out of it.
    const box = view.getBoundingClientRect();
    if (box.top < 0 || box.bottom > window.innerHeight) view.scrollIntoView({block: 'start'});
    return true;
  }
  function find(text) {
    const q = text.trim().toLowerCase();
    if (!q) return -1;
    for (let i = 0; i < n; i++) if (D.id[i].toLowerCase() === q) return i;
    const from = state.selected + 1;
    for (let s = 0; s < n; s++) {
      const i = (from + s) % n;
      if (D.id[i].toLowerCase().startsWith(q) || D.de[i].toLowerCase().includes(q)) return i;
    }
    return -1;
  }
  function setFilter(on) {
    state.filter = on;
    $('sv-filter').checked = on;
    view.dataset.filter = on ? String(state.floatDays) : '';
  }
  function setGroup(g) {
    state.group = g;
    state.collapsed.clear();
    $('sv-group').value = String(g);
    layout();
    render();
  }

  // ---- print: a table of the shown rows, its chart in the page's width on a scale of its own
  function preparePrint() {
    const old = $('sv-print');
    if (old) old.remove();
    const cols = [SHEET_COLUMNS[0], SHEET_COLUMNS[1], SHEET_COLUMNS[2], SHEET_COLUMNS[4],
      SHEET_COLUMNS[5], SHEET_COLUMNS[8]];
    // The project's days from start to finish with a little room after the finish, so a
    // milestone there stays on the page.
    const span = (finishEpoch - origin) * 1.03 + 4;
    const pctOf = (epoch) => ((epoch - origin) / span * 100).toFixed(3);
    const unit = span > 1500 ? 'year' : span > 500 ? 'quarter' : span > 120 ? 'month' : 'week';
    // Labels that would run past the right edge are left out.
    const marks = unitTicks(unit, origin, origin + span).filter((k) => pctOf(k.at) < 95).map((k) => '<span class="pt" style="left:' +
      pctOf(k.at) + '%">' + esc(k.label) + '</span>').join('');
    let body = '';
    for (const row of state.rows) {
      if (row.i === undefined) {
        let bar = '';
        if (row.from <= row.to) {
          const a = pctOf(timeAt(row.from, false)), b = pctOf(timeAt(row.to, true));
          bar = '<i class="ps" style="left:' + a + '%;width:' + Math.max(0.2, b - a).toFixed(3) +
            '%"></i>';
        }
        body += '<tr class="pg"><td colspan="' + cols.length + '">' + esc(row.label) + ' (' +
          row.count + ')</td><td class="pc">' + bar + '</td></tr>';
        continue;
      }
      const i = row.i;
      let bar = '';
      if (dated(i)) {
        const a = pctOf(timeAt(D.es[i], false));
        if (D.ef[i] <= D.es[i]) {
          const a = pctOf(milestoneAt(i));
          bar = '<i class="pm' + (D.cr[i] ? ' critical' : '') + '" style="left:' + a + '%"></i>';
        } else {
          const b = pctOf(timeAt(D.ef[i], true));
          bar = '<i class="pb' + (D.cr[i] ? ' critical' : '') + '" style="left:' + a +
            '%;width:' + Math.max(0.15, b - a).toFixed(3) + '%"></i>';
        }
      }
      body += '<tr>' + cols.map((c) => '<td' + (c.num ? ' class="num"' : '') + '>' +
        esc(cell(c, i)) + '</td>').join('') + '<td class="pc">' + bar + '</td></tr>';
    }
    const table = document.createElement('table');
    table.id = 'sv-print';
    table.innerHTML = '<colgroup>' + cols.map((c) => '<col style="width:' +
      (c.key === 'de' ? 150 : c.key === 'id' ? 92 : c.num ? 44 : 72) + 'px">').join('') +
      '<col></colgroup><thead><tr>' + cols.map((c) => '<th rowspan="2">' + esc(c.title) +
      '</th>').join('') + '<th class="pc pa">' + marks + '</th></tr><tr><th class="pc pl">' +
      '<span class="pline" style="left:' + pctOf(startEpoch) + '%"></span><span class="pline"' +
      ' style="left:' + pctOf(finishEpoch) + '%"></span></th></tr></thead><tbody>' + body +
      '</tbody>';
    $('sv-schedule').appendChild(table);
    return table;
  }

  // ---- wiring
  $('sv-group').addEventListener('change', (e) => setGroup(Number(e.target.value)));
  for (const b of document.querySelectorAll('[data-scale]')) {
    b.addEventListener('click', () => setScale(b.dataset.scale));
  }
  $('sv-collapse').addEventListener('click', () => {
    const groups = state.group < 0 ? 1 : D.types[state.group].labels.length + 1;
    for (let g = 0; g < groups; g++) state.collapsed.add(g);
    layout();
    render();
  });
  $('sv-expand').addEventListener('click', () => {
    state.collapsed.clear();
    layout();
    render();
  });
  $('sv-filter').addEventListener('change', (e) => {
    setFilter(e.target.checked);
    layout();
    render();
  });
  $('sv-float').addEventListener('input', (e) => {
    const v = Number(e.target.value);
    if (!(v >= 0)) return;
    state.floatDays = v;
    if (state.filter) {
      setFilter(true);
      layout();
      render();
    }
  });
  $('sv-find').addEventListener('submit', (e) => {
    e.preventDefault();
    const found = goTo(find($('sv-find-text').value));
    $('sv-find-result').textContent = found ? '' : 'not found';
  });
  $('sv-print-button').addEventListener('click', () => window.print());
  for (const box of document.querySelectorAll('[data-code-column]')) {
    box.addEventListener('change', () => {
      state.codeColumns = [...document.querySelectorAll('[data-code-column]')]
        .filter((b) => b.checked).map((b) => Number(b.dataset.codeColumn));
      layout();
      render();
    });
  }
  sheetBody.addEventListener('click', (e) => {
    const toggle = e.target.closest('[data-toggle]');
    if (toggle) {
      const g = Number(toggle.dataset.toggle);
      if (state.collapsed.has(g)) state.collapsed.delete(g); else state.collapsed.add(g);
      layout();
      render();
      return;
    }
    const row = e.target.closest('[data-i]');
    if (row) select(Number(row.dataset.i));
  });
  chart.addEventListener('click', (e) => {
    const bar = e.target.closest('[data-i]');
    select(bar ? Number(bar.dataset.i) : -1);
  });
  // Any element of the page with data-goto="IDENTIFIER" goes to that activity.
  const index = new Map(D.id.map((id, i) => [id, i]));
  document.addEventListener('click', (e) => {
    const link = e.target.closest('[data-goto]');
    if (!link) return;
    e.preventDefault();
    const i = index.get(link.dataset.goto);
    if (i !== undefined) goTo(i);
  });
  view.addEventListener('scroll', schedule, {passive: true});
  window.addEventListener('resize', () => {
    sizeStage();
    if (state.scale === 'fit') setScale('fit'); else { layout(); render(); }
  });
  window.addEventListener('beforeprint', preparePrint);

  window.zebSchedule = {
    state, data: D, goTo: (id) => goTo(index.has(id) ? index.get(id) : -1), preparePrint,
    shownIds: () => state.rows.filter((r) => r.i !== undefined).map((r) => D.id[r.i]),
    rowOf: (id) => (index.has(id) ? state.rowOf[index.get(id)] : -1),
  };
  // A small project is shown whole; a larger one scrolls in a view the height of the window.
  const whole = HEAD + (n + (D.group < 0 ? 1 : D.types[D.group].labels.length + 1)) * ROW + 24;
  view.style.height = (whole <= 1400 ? whole : Math.max(300, window.innerHeight - 60)) + 'px';
  layout();
  setScale('fit', false);
  document.body.dataset.ready = 'true';
  // When the view was first drawn on the screen, in ms from the start of the page's loading.
  requestAnimationFrame(() => requestAnimationFrame(() => {
    window.zebSchedule.paintedMs = performance.now();
  }));
})();
