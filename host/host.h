// The host application's services that the export module calls. The host
// lends them from its own libraries; the module only calls them,
// synchronously, on the host's thread. Texts are 8-bit and zero-terminated;
// a buffer is a caller-owned array (260 characters unless said otherwise).
#pragma once

#if defined(_WIN32)
#if defined(ZEBHOST_BUILDING)
#define ZEBHOST_API __declspec(dllexport)
#else
#define ZEBHOST_API __declspec(dllimport)
#endif
#else
#define ZEBHOST_API __attribute__((visibility("default")))
#endif

// Size of the host's path buffers.
inline constexpr int kHostBufferSize = 260;

// ---------------------------------------------------------------------------
// Lists

class ZEBHOST_API CDLList {
 public:
  CDLList();
  virtual ~CDLList();
  CDLList(const CDLList&) = delete;
  CDLList& operator=(const CDLList&) = delete;
};

// An ordered list of texts; keeps copies. IsMember and FindPos use the same
// equality (exact, case-sensitive) and answer without scanning the list.
class ZEBHOST_API CStrList : public CDLList {
 public:
  CStrList();
  ~CStrList() override;

  // Splits `text` at `separator` and appends each piece as the last element.
  void AddTextList(const char* text, int separator);
  // Non-zero when an element equals `text`.
  int IsMember(const char* text) const;
  // 0-based position of the first element equal to `text`, negative if none.
  int FindPos(const char* text) const;
  // Text of the element at 0-based `index`; null when out of range.
  const char* GetTextAt(int index, void* reserved) const;
  int GetLength() const;
  void RemoveAll();

 private:
  struct Impl;
  Impl* impl_;
};

// ---------------------------------------------------------------------------
// Project and configuration

class ZEBHOST_API CzoProject {
 public:
  virtual ~CzoProject();
  virtual const char* GetProjectName() const = 0;
  virtual const char* GetScenarioName() const = 0;
};

class ZEBHOST_API CzoGAVLib {
 public:
  // Updates the project name and the current scenario (buffers of 2048
  // characters each); an empty scenario means the project has none.
  static void GetCurrentProjectScenario(char* projectName, char* scenarioName);
};

// Non-zero and the project directory (in a buffer of `size`) of a project
// and scenario; 0 when the host cannot resolve it.
ZEBHOST_API int zoGetProjectDir(const char* projectName, const char* scenarioName, char* buffer,
                                int size);

class CzoSlot;

class ZEBHOST_API CzoBase {
 public:
  virtual ~CzoBase();
  // Non-zero when the object is usable.
  virtual int IsValid() const;

 protected:
  bool valid_ = false;
};

class ZEBHOST_API CzoValueObject : public CzoBase {
 public:
  // Non-zero when the item exists; its value is then in `slot`.
  int GetValue(const char* itemName, CzoSlot& slot) const;

 protected:
  struct Items;
  Items* items_ = nullptr;
};

// One numbered configuration of a project (2227, 10001, 10015, ...).
class ZEBHOST_API CzoProjectConfig : public CzoValueObject {
 public:
  CzoProjectConfig(CzoProject* project, int number, void* reserved, int flags);
  ~CzoProjectConfig() override;
  CzoProjectConfig(const CzoProjectConfig&) = delete;
  CzoProjectConfig& operator=(const CzoProjectConfig&) = delete;
};

// A value read from a configuration.
class ZEBHOST_API CzoSlot {
 public:
  CzoSlot(void* owner, int flags);
  ~CzoSlot();
  CzoSlot(const CzoSlot&) = delete;
  CzoSlot& operator=(const CzoSlot&) = delete;

  int IsValid() const;
  const char* Text() const;
  void Clear();

 private:
  friend class CzoValueObject;
  struct Value;
  Value* value_;
};

// ---------------------------------------------------------------------------
// Settings, files and processes

// Non-zero and the user's setting `valueName` under the user key `key`.
ZEBHOST_API int ZoRegGetUserInfo(const char* key, const char* valueName, char* buffer, int size);
// The host's installation directory for `valueName` ("SourceDir"); the
// buffer always ends terminated, also when the result is 0.
ZEBHOST_API int ZoRegGetInstallDir(const char* valueName, char* buffer, int size);

class ZEBHOST_API CzoAppFiles {
 public:
  // Non-zero and the host's data directory (buffer of 260 characters).
  static int GetGAVDir(char* buffer);
};

// Non-zero when the file exists.
ZEBHOST_API int ffile_exists(const char* path);

class ZEBHOST_API CzoAppUtils {
 public:
  // Non-zero while a process of that executable runs (the path may be empty).
  static int FindProcessId(const char* executablePath);
  // Starts the executable in `directory`.
  static int LaunchProcessWait(const char* executablePath, const char* directory);
};

// ---------------------------------------------------------------------------
// Status window and error dialog

// The status window's lines that the module writes: the run's messages, and
// the waiting text.
inline constexpr int kStatusMessageLine = 3;
inline constexpr int kStatusWaitLine = 4;

ZEBHOST_API void status_init(const char* title, int reserved1, int reserved2);
ZEBHOST_API void status_write(int progress, int line, const char* text);
ZEBHOST_API void status_close();

ZEBHOST_API void gav_dlgs_close_errors(void* ownerWindow);
ZEBHOST_API void gav_dlgs_show_errors(void* ownerWindow, const char* filePath);
