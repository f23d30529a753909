// The schedule page in Debian's Chromium (playwright-core, no browser download), checked by the
// page's state after each action; screenshots go to the artefacts folder.
//
//   node schedule_page_test.js project PAGE DATES_CSV ARTEFACTS [RELATIONSHIP_TMP]
//       a project's page: zoom, collapse, the critical filter, go-to, selection, print
//   node schedule_page_test.js review PAGE ARTEFACTS
//       the page of the hand-worked network with a review's additions
//   node schedule_page_test.js bench PAGE
//       first paint and the frame times of scroll and zoom steps (scripts/bench-app)
'use strict';
const fs = require('fs');
const path = require('path');
const {chromium} = require('playwright-core');

const CHROMIUM = process.env.ZEB_CHROMIUM || '/usr/bin/chromium';
let failures = 0;
function check(ok, what) {
  if (ok) {
    console.log('ok   ' + what);
  } else {
    console.log('FAIL ' + what);
    failures++;
  }
}

async function open(file, viewport = {width: 1400, height: 900}) {
  const browser = await chromium.launch({executablePath: CHROMIUM,
    args: ['--no-sandbox', '--disable-gpu']});
  const page = await browser.newPage({viewport});
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto('file://' + path.resolve(file));
  await page.waitForSelector('body[data-ready="true"]', {timeout: 60000});
  return {browser, page, errors};
}

// The CSV of the dates: identifier -> {critical, floatHours}.
function readDates(file) {
  const lines = fs.readFileSync(file, 'utf8').trim().split('\n').slice(1);
  const out = new Map();
  for (const line of lines) {
    const f = line.split(',');
    out.set(f[0], {critical: f[8] === 'true', floatHours: f[5] === '' ? null : Number(f[5])});
  }
  return out;
}

const viewState = (page) => page.evaluate(() => {
  const v = document.getElementById('sv-view');
  return {scale: v.dataset.scale, perDay: Number(v.dataset.perDay), unit:
    document.getElementById('sv-axis').dataset.unit, scrollTop: v.scrollTop,
  scrollLeft: v.scrollLeft, height: v.clientHeight, selected: v.dataset.selected,
  rows: zebSchedule.state.rows.length};
});

async function zoom(page, shots) {
  const seen = [];
  for (const [scale, unit] of [['day', 'day'], ['week', 'week'], ['month', 'month'],
    ['quarter', 'quarter'], ['year', 'year']]) {
    await page.click('[data-scale="' + scale + '"]');
    const s = await viewState(page);
    seen.push(s.perDay);
    const labels = await page.$$eval('#sv-axis text.lower', (t) => t.length);
    check(s.scale === scale && s.unit === unit && labels > 0,
      'scale ' + scale + ': the axis counts in ' + s.unit + ' with ' + labels + ' labels');
    if (scale === 'week') await page.screenshot({path: shots('week')});
  }
  check(seen.every((v, k) => k === 0 || v < seen[k - 1]),
    'each coarser scale draws a day narrower: ' + seen.map((v) => v.toFixed(2)).join(' > '));
  // Scrolling sideways keeps the axis on the dates under it: its first label is the date at
  // the left edge of the chart or later, within one unit.
  await page.click('[data-scale="month"]');
  await page.evaluate(() => { document.getElementById('sv-view').scrollLeft += 900; });
  await page.waitForTimeout(50);
  const edge = await page.evaluate(() => {
    const v = document.getElementById('sv-view');
    const first = document.querySelector('#sv-axis text.lower').getBoundingClientRect().left;
    const axis = document.getElementById('sv-axis').getBoundingClientRect().left;
    return {first: first - axis, sticky: document.getElementById('sv-axis')
      .getBoundingClientRect().top - v.getBoundingClientRect().top};
  });
  check(edge.sticky >= 0 && edge.sticky <= 2 && edge.first >= -70 && edge.first < 120,
    'scrolled sideways, the axis stays on top and labels the dates in view (' +
    JSON.stringify(edge) + ')');
  await page.click('[data-scale="fit"]');
  const fit = await page.evaluate(() => {
    const finish = document.querySelector('#sv-chart line.projline.finish');
    return {x: Number(finish.getAttribute('x1')) - document.getElementById('sv-view').scrollLeft,
      width: Number(document.getElementById('sv-chart').getAttribute('width'))};
  });
  check(fit.x > 0 && fit.x <= fit.width, 'fit the project: the finish line lies in the chart (' +
    JSON.stringify(fit) + ')');
}

async function collapse(page, shots) {
  const before = await page.evaluate(() => {
    const g = zebSchedule.state.rows.find((r) => r.i === undefined);
    const members = zebSchedule.state.rows.filter((r) => r.i !== undefined &&
      zebSchedule.data.codes[zebSchedule.state.group] &&
      (zebSchedule.data.codes[zebSchedule.state.group][r.i] < 0
        ? zebSchedule.data.types[zebSchedule.state.group].labels.length
        : zebSchedule.data.codes[zebSchedule.state.group][r.i]) === g.group)
      .map((r) => zebSchedule.data.id[r.i]);
    return {group: g.group, members, rows: zebSchedule.state.rows.length};
  });
  await page.evaluate(() => { document.getElementById('sv-view').scrollTop = 0; });
  await page.click('[data-toggle="' + before.group + '"]');
  const after = await page.evaluate((ids) => ({rows: zebSchedule.state.rows.length,
    hidden: ids.every((id) => zebSchedule.rowOf(id) < 0 &&
      !document.querySelector('.sv-row[data-id="' + CSS.escape(id) + '"]')),
    expanded: document.querySelector('[data-toggle]').getAttribute('aria-expanded')}),
  before.members);
  await page.screenshot({path: shots('collapsed')});
  check(before.members.length > 0 && after.hidden && after.expanded === 'false' &&
    after.rows === before.rows - before.members.length,
  'collapsing the first group hides its ' + before.members.length + ' rows');
  await page.click('#sv-collapse');
  const all = await page.evaluate(() => ({rows: zebSchedule.state.rows.length,
    groups: zebSchedule.state.rows.filter((r) => r.i === undefined).length}));
  check(all.rows === all.groups, 'collapse all leaves the ' + all.groups + ' group rows');
  await page.click('#sv-expand');
  check((await viewState(page)).rows === before.rows, 'expand all shows every row again');
}

async function criticalFilter(page, dates, shots) {
  await page.fill('#sv-float', '0');
  await page.check('#sv-filter');
  const shown = await page.evaluate(() => zebSchedule.shownIds());
  const critical = [...dates].filter(([, d]) => d.critical).map(([id]) => id);
  const set = new Set(shown);
  await page.screenshot({path: shots('critical')});
  check(shown.length === critical.length && critical.every((id) => set.has(id)),
    'float <= 0 days leaves exactly the ' + critical.length + ' critical activities (' +
    shown.length + ' shown)');
  await page.fill('#sv-float', '10');
  const near = await page.evaluate(() => zebSchedule.shownIds());
  const want = [...dates].filter(([, d]) => d.floatHours !== null && d.floatHours <= 80);
  check(near.length === want.length, 'float <= 10 days leaves the ' + want.length +
    ' activities with at most 80 hours of float (' + near.length + ' shown)');
  await page.uncheck('#sv-filter');
}

async function search(page, id, shots) {
  await page.evaluate(() => { document.getElementById('sv-view').scrollTop = 0; });
  await page.fill('#sv-find-text', id);
  await page.click('#sv-find button');
  const s = await page.evaluate((want) => {
    const v = document.getElementById('sv-view').getBoundingClientRect();
    const row = document.querySelector('.sv-row[data-id="' + CSS.escape(want) + '"]');
    if (!row) return {found: false};
    const r = row.getBoundingClientRect();
    return {found: true, selected: row.classList.contains('selected'), inside: r.top >= v.top &&
      r.bottom <= v.bottom && r.top >= 0 && r.bottom <= window.innerHeight, selectedId: document.getElementById('sv-view').dataset.selected};
  }, id);
  await page.screenshot({path: shots('search')});
  check(s.found && s.selected && s.inside && s.selectedId === id,
    'go to ' + id + ': its row is scrolled into view and selected (' + JSON.stringify(s) + ')');
}

// Selecting an activity by a click on its bar draws the lines of its links, typed.
async function selection(page, id, expected, shots) {
  await page.evaluate((want) => zebSchedule.goTo(want), id);
  await page.evaluate(() => zebSchedule.goTo(''));
  const box = await page.evaluate((want) => {
    const i = zebSchedule.data.id.indexOf(want);
    const e = document.querySelector('#sv-chart [data-i="' + i + '"]:not(.baseline)');
    const r = e.getBoundingClientRect();
    return {x: r.left + Math.min(4, r.width / 2), y: r.top + r.height / 2};
  }, id);
  await page.mouse.click(box.x, box.y);
  const drawn = await page.$$eval('#sv-chart path.link.sel', (ps) => ps.map((p) =>
    p.dataset.from + ' ' + p.dataset.to + ' ' + p.dataset.type).sort());
  await page.screenshot({path: shots('selected')});
  const state = await viewState(page);
  check(state.selected === id && JSON.stringify(drawn) === JSON.stringify(expected.sort()),
    'clicking ' + id + ' selects it and draws its links ' + JSON.stringify(drawn) +
    (JSON.stringify(drawn) === JSON.stringify(expected) ? '' : ', expected ' +
      JSON.stringify(expected)));
  const detail = await page.$eval('#sv-detail', (d) => d.hidden ? '' : d.textContent);
  check(/\d d \(\d+(\.\d+)? h\)/.test(detail), 'its detail gives days with hours');
}

async function print(page, shots, maxPages) {
  await page.evaluate(() => zebSchedule.preparePrint());
  await page.emulateMedia({media: 'print'});
  // A4 landscape less the margins of 9 mm: 279 mm at 96 px per inch.
  await page.setViewportSize({width: 1054, height: 720});
  const fits = await page.evaluate(() => {
    const t = document.getElementById('sv-print');
    const bars = [...t.querySelectorAll('i')].map((b) => b.getBoundingClientRect().right);
    return {table: t.getBoundingClientRect().right, scroll: t.scrollWidth, client: t.clientWidth,
      bars: Math.max(0, ...bars), page: document.documentElement.clientWidth,
      header: getComputedStyle(t.tHead).display};
  });
  await page.screenshot({path: shots('print'), fullPage: false});
  check(fits.scroll <= fits.client + 1 && fits.table <= fits.page && fits.bars <= fits.page &&
    fits.header === 'table-header-group',
  'the print layout fits the width, its header repeats (' + JSON.stringify(fits) + ')');
  if (maxPages) {
    // A small project's pages, counted in the PDF that Chromium prints.
    const pdf = await page.pdf({landscape: true, format: 'A4', printBackground: true});
    fs.writeFileSync(shots('print').replace(/\.png$/, '.pdf'), pdf);
    const pages = (pdf.toString('latin1').match(/\/Type\s*\/Page[^s]/g) || []).length;
    check(pages >= 1 && pages <= maxPages, 'printed on ' + pages + ' pages');
  }
  await page.emulateMedia({media: 'screen'});
  await page.setViewportSize({width: 1400, height: 900});
}

// The relationships of an activity as Relationship.Tmp lists them, as the page names them:
// "FROM TO TYPE"; the file's first identifier is the predecessor, the second its successor.
function linksOf(file, id) {
  const out = [];
  for (const raw of fs.readFileSync(file, 'latin1').split(/\r?\n/)) {
    if (raw.length < 28) continue;
    const pred = raw.slice(0, 12).trim(), succ = raw.slice(13, 25).trim();
    const type = raw.slice(26, 28).trim() || 'FS';
    if (succ === id || pred === id) out.push(pred + ' ' + succ + ' ' + type);
  }
  return out;
}

async function projectPage(file, csv, artefacts, relationships) {
  const dates = readDates(csv);
  const name = path.basename(path.dirname(file)) + '-' + dates.size;
  const shots = (what) => path.join(artefacts, name + '-' + what + '.png');
  fs.mkdirSync(artefacts, {recursive: true});
  const {browser, page, errors} = await open(file);
  await page.screenshot({path: shots('opened')});
  const n = await page.evaluate(() => zebSchedule.data.id.length);
  check(n === dates.size, 'the page holds every one of the ' + dates.size + ' activities (' + n +
    ')');
  // The last activity of the rows is reachable by scrolling.
  const end = await page.evaluate(async () => {
    const v = document.getElementById('sv-view');
    v.scrollTop = v.scrollHeight;
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    const rows = zebSchedule.state.rows;
    const last = rows[rows.length - 1];
    return {last: Number(v.dataset.last), rows: rows.length, shown: !!document.querySelector(
      '.sv-row[data-i="' + last.i + '"]')};
  });
  check(end.last === end.rows && end.shown, 'scrolled to the end, the last of ' + end.rows +
    ' rows is drawn');
  await zoom(page, shots);
  await collapse(page, shots);
  await criticalFilter(page, dates, shots);
  const ids = [...dates.keys()];
  await search(page, ids[ids.length - 1], shots);
  if (relationships) {
    // The activity with the most links.
    let best = ids[0], most = -1;
    const counts = new Map();
    for (const raw of fs.readFileSync(relationships, 'latin1').split(/\r?\n/)) {
      for (const id of [raw.slice(0, 12).trim(), raw.slice(13, 25).trim()]) {
        if (id) counts.set(id, (counts.get(id) || 0) + 1);
      }
    }
    for (const [id, c] of counts) if (c > most && dates.get(id) && dates.get(id).floatHours !==
      null) { best = id; most = c; }
    await selection(page, best, linksOf(relationships, best), shots);
  }
  await print(page, shots, relationships && n < 100 ? 2 : 0);
  check(errors.length === 0, 'no script errors' + (errors.length ? ': ' + errors.join('; ') : ''));
  await browser.close();
}

async function reviewPage(file, artefacts) {
  fs.mkdirSync(artefacts, {recursive: true});
  const shots = (what) => path.join(artefacts, 'review-' + what + '.png');
  const {browser, page, errors} = await open(file);
  const order = await page.evaluate(() => {
    const at = (sel) => [...document.body.querySelectorAll('*')].indexOf(
      document.querySelector(sel));
    return {headline: at('.headline'), review: at('section.review'), chart: at('#sv-view'),
      facts: at('h1')};
  });
  check(order.facts < order.headline && order.headline < order.review &&
    order.review < order.chart, 'the headline at the top, the review above the chart');
  await page.click('#review-a300');
  const s = await viewState(page);
  const row = await page.$eval('.sv-row[data-id="A300"]', (r) => r.classList.contains('selected'));
  check(s.selected === 'A300' && row, 'a click on data-goto="A300" goes to A300');
  const baseline = await page.evaluate(() => {
    const bars = [...document.querySelectorAll('#sv-chart rect.baseline')];
    const cells = [...document.querySelector('.sv-row[data-id="A200"]').children]
      .map((c) => c.textContent);
    const heads = [...document.querySelectorAll('#sv-sheet-head .sv-c')].map((c) => c.textContent);
    const a200 = zebSchedule.data.id.indexOf('A200');
    const bar = document.querySelector('#sv-chart rect.bar[data-i="' + a200 + '"]');
    const b = bars[0];
    // Every column of the sheet is in view, the variance columns last.
    const sheet = document.getElementById('sv-sheet-body').getBoundingClientRect();
    const last = document.querySelector('.sv-row[data-id="A200"]').lastElementChild
      .getBoundingClientRect();
    return {count: bars.length, of: b && Number(b.dataset.i) === a200, whole: last.right <=
      sheet.right + 1, under: b &&
      Number(b.getAttribute('y')) > Number(bar.getAttribute('y')) && Number(b.getAttribute(
      'height')) < Number(bar.getAttribute('height')), heads: heads.slice(-2),
    cells: cells.slice(-2)};
  });
  check(baseline.count === 1 && baseline.of && baseline.under,
    'the earlier revision: one thin bar, under A200\'s');
  check(baseline.whole && JSON.stringify(baseline.heads) ===
    '["Start var. (d)","Finish var. (d)"]' &&
    JSON.stringify(baseline.cells) === '["+1","+2.5"]',
  'variance columns: A200 starts 1 and finishes 2.5 working days later (' +
    JSON.stringify(baseline.cells) + ')');
  // The milestone is a diamond; the escaped texts stay texts.
  const shapes = await page.evaluate(() => ({
    milestone: document.querySelector('#sv-chart path.milestone.critical[data-i="3"]') !== null,
    text: document.querySelector('.sv-row[data-i="4"]').children[0].textContent,
    group: [...document.querySelectorAll('.sv-group span')].map((s) => s.textContent)}));
  check(shapes.milestone, 'M900 is a critical diamond');
  check(shapes.text === '<i>&\'' && shapes.group.includes('AR02 </script><b>'),
    'texts that look like markup are shown as text');
  // The critical milestone M900 lies on one day, early and late, in the sheet and in its
  // detail; a group's dates are its members' days: the one without an area ends on Monday
  // 09-16 with M950, which A300's start drives, not on the Friday that its hour 80 ends.
  await page.click('.sv-row[data-id="M900"]');
  const days = await page.evaluate(() => {
    const heads = [...document.querySelectorAll('#sv-sheet-head .sv-c')].map((c) => c.textContent);
    const cells = [...document.querySelector('.sv-row[data-id="M900"]').children]
      .map((c) => c.textContent);
    const at = (h) => cells[heads.indexOf(h)];
    const detail = Object.fromEntries([...document.querySelectorAll('#sv-detail tr')]
      .map((r) => [...r.children].map((c) => c.textContent)));
    const title = (g) => {
      const t = document.querySelector('#sv-chart path.summary[data-group="' + g + '"] title');
      return t ? t.textContent : null;
    };
    return {sheet: [at('Early start'), at('Early finish'), at('Late start'), at('Late finish')],
      detail: ['Early start', 'Early finish', 'Late start', 'Late finish'].map((k) =>
        (detail[k] || '').slice(0, 10)), none: title(2), area2: title(1)};
  });
  await page.screenshot({path: shots('milestone-days'), fullPage: true});
  check(days.sheet.every((d) => d === '2024-09-20') &&
    days.detail.every((d) => d === '2024-09-20'),
  'the critical milestone M900 on 2024-09-20 early and late (' + JSON.stringify(days) + ')');
  check(days.none === 'No AREA: 2024-09-02 to 2024-09-16' &&
    days.area2 === 'AR02 </script><b>: 2024-09-11 to 2024-09-20',
  'group dates from their members\' days (' + days.none + '; ' + days.area2 + ')');
  await page.click('.sv-row[data-id="A300"]');
  await page.click('#sv-detail [data-goto="A200"]');
  check((await viewState(page)).selected === 'A200', 'a link in the detail goes to A200');
  await page.screenshot({path: shots('page'), fullPage: true});
  check(errors.length === 0, 'no script errors' + (errors.length ? ': ' + errors.join('; ') : ''));
  await browser.close();
}

// Frame times: the time from one frame to the next while a step of scrolling or zooming is
// made in every frame, and the script's own work for a step (render and layout).
async function bench(file) {
  const t0 = Date.now();
  const {browser, page} = await open(file);
  const opened = Date.now() - t0;
  await page.waitForFunction(() => window.zebSchedule.paintedMs !== undefined);
  const paint = await page.evaluate(() => {
    const e = performance.getEntriesByName('first-contentful-paint')[0];
    return {fcp: e ? e.startTime : null, schedule: window.zebSchedule.paintedMs};
  });
  const frames = await page.evaluate(async () => {
    const v = document.getElementById('sv-view');
    const frame = () => new Promise((r) => requestAnimationFrame(r));
    const scroll = [], zoom = [];
    await frame();
    let last = performance.now();
    for (let k = 0; k < 120; k++) {
      v.scrollTop += 640;
      v.scrollLeft += k % 2 ? 200 : -150;
      await frame();
      const now = performance.now();
      scroll.push(now - last);
      last = now;
    }
    const scales = ['day', 'week', 'month', 'quarter', 'year', 'fit'];
    await frame();
    last = performance.now();
    for (let k = 0; k < 30; k++) {
      document.querySelector('[data-scale="' + scales[k % scales.length] + '"]').click();
      await frame();
      const now = performance.now();
      zoom.push(now - last);
      last = now;
    }
    const sorted = (a) => a.slice().sort((x, y) => x - y);
    const stat = (a) => ({median: sorted(a)[a.length >> 1], max: sorted(a)[a.length - 1]});
    return {scroll: stat(scroll), zoom: stat(zoom)};
  });
  console.log(JSON.stringify({openedMs: opened, firstContentfulPaintMs: paint.fcp,
    scheduleShownMs: paint.schedule,
    scrollFrameMs: frames.scroll, zoomFrameMs: frames.zoom}));
  await browser.close();
}

(async () => {
  const [mode, ...args] = process.argv.slice(2);
  if (mode === 'project') await projectPage(args[0], args[1], args[2], args[3]);
  else if (mode === 'review') await reviewPage(args[0], args[1]);
  else if (mode === 'bench') await bench(args[0]);
  else throw new Error('usage: schedule_page_test.js project|review|bench ...');
  if (failures) {
    console.log(failures + ' failed');
    process.exit(1);
  }
})().catch((e) => {
  console.log('FAIL ' + e.stack);
  process.exit(1);
});
