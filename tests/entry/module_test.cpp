// The module library as the host sees it: loaded from its file, its two
// exports called by name, and (Windows) nothing else in its export table.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "harness/host/standin_host.h"
#include "harness/tests/host/host_test_support.h"
#include "tests/support/files.h"
#include "zebexport_version.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

constexpr char kRukExport[] = "RUK_Create_Schedule_Import_init";
constexpr char kQuorlExport[] = "P3Project_Create_Schedule_Import_init";

// The library is looked for beside the test program, so the result does not depend on the current
// folder.
std::string ModulePath() {
#ifdef _WIN32
  return zeb::testing::TestProgramDirectory() + "\\zebexport.dll";
#else
  return zeb::testing::TestProgramDirectory() + "/zebexport.so";
#endif
}

// The module, loaded once for all tests of this program, as a host keeps it.
class Module {
 public:
  // The static is created on the first call. The handle is not released by this class, so
  // addresses from Find stay usable for later tests.
  static Module& Get() {
    static Module module;
    return module;
  }
  bool loaded() const { return handle_ != nullptr; }
  // Null means either that the library did not load or that it has no such export. SetUp checks
  // loaded() first to tell the two apart.
  void* Find(const char* name) const {
    if (handle_ == nullptr) return nullptr;
#ifdef _WIN32
    FARPROC symbol = GetProcAddress(static_cast<HMODULE>(handle_), name);
    void* address = nullptr;
    // FARPROC is a function pointer, which static_cast cannot turn into void*, so its bytes are
    // copied.
    std::memcpy(&address, &symbol, sizeof address);
    return address;
#else
    return ::dlsym(handle_, name);
#endif
  }

 private:
  Module() {
#ifdef _WIN32
    handle_ = LoadLibraryA(ModulePath().c_str());
#else
    // RTLD_NOW resolves undefined functions while loading, so a missing one fails here and not in
    // the middle of a run. RTLD_LOCAL keeps the module's symbols out of the lookup for libraries
    // loaded later.
    handle_ = ::dlopen(ModulePath().c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
  }
  // Stays null when loading fails. The constructor reports nothing, so callers have to ask
  // loaded().
  void* handle_ = nullptr;
};

using RukExport = int (*)(CzoProject*, int);
using QuorlExport = int (*)(CzoProject*);

class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zebhost_Reset();
    // A failed assertion in SetUp makes GoogleTest skip the test body, so the tests do not call
    // through a null pointer.
    ASSERT_TRUE(Module::Get().loaded()) << ModulePath();
    void* ruk = Module::Get().Find(kRukExport);
    void* quorl = Module::Get().Find(kQuorlExport);
    ASSERT_NE(ruk, nullptr);
    ASSERT_NE(quorl, nullptr);
    // The copy checks no types. RukExport and QuorlExport must match the exports' real parameters,
    // or the calls below have undefined behaviour.
    std::memcpy(&ruk_, &ruk, sizeof ruk_);
    std::memcpy(&quorl_, &quorl, sizeof quorl_);
  }
  void TearDown() override { zebhost_Reset(); }

  RukExport ruk_ = nullptr;
  QuorlExport quorl_ = nullptr;
  zeb::testing::TempDirectory temp_;
};

const std::vector<std::string> kOpening = {"status_init Loading Data Into P6 Database",
                                           "status_write 1 3 ", "status_write 1 4 Please Wait..."};
const std::vector<std::string> kClosing = {"status_write 100 3 ", "status_write 100 4 ",
                                           "status_close"};

// Compares the first three and the last three events and leaves open what lies between them.
void ExpectFramed(const std::vector<std::string>& events) {
  // With fewer than six events the iterators below could leave the vector or the two frames could
  // overlap. The assertion ends this helper, not the test that called it.
  ASSERT_GE(events.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + 3), kOpening);
  EXPECT_EQ(std::vector<std::string>(events.end() - 3, events.end()), kClosing);
}

TEST_F(ModuleTest, ExportsRunAgainstTheHostsServices) {
  // No project directory: the conversion cannot create its files.
  ASSERT_EQ(zeb::testing::LoadProject("[Project]\nName = Tower\n[Host]\nDataDir = " + temp_.path() +
                                          "\n[Config 2227]\n[Config 10001]\n",
                                      temp_.path()),
            "");
  // Result 0 is the failed conversion. The frame must be complete even so, which shows that the
  // module reports to this program's host.
  EXPECT_EQ(ruk_(zebhost_Project(), 1), 0);
  const std::vector<std::string> ruk = zeb::testing::HostEvents();
  ExpectFramed(ruk);

  zebhost_ClearEvents();
  EXPECT_EQ(ruk_(zebhost_Project(), 5), 0);
  // Cost flag 5 must lead to exactly the events of flag 1.
  EXPECT_EQ(zeb::testing::HostEvents(), ruk);

  zebhost_ClearEvents();
  EXPECT_EQ(quorl_(zebhost_Project()), 0);
  ExpectFramed(zeb::testing::HostEvents());
}

#ifdef _WIN32

// The names of a PE file's export directory; empty when it has none.
struct ExportTable {
  // Counts the export address table, which also holds entries without a name, so it can exceed
  // names.size().
  std::uint32_t functionCount = 0;
  std::vector<std::string> names;
};

// Reads a value at any offset, aligned or not. An offset past the end of the image gives zero
// instead of a read outside the buffer.
template <typename T>
T ReadAt(const std::vector<char>& image, std::size_t offset) {
  T value{};
  if (offset + sizeof value <= image.size())
    std::memcpy(&value, image.data() + offset, sizeof value);
  return value;
}

// Returns false when the file is no PE image, which includes a file that cannot be opened, since
// its image is empty. A PE file without exports gives true and an empty table.
bool ReadExportTable(const std::string& path, ExportTable& table) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> image((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
  if (image.size() < 0x40 || image[0] != 'M' || image[1] != 'Z') return false;
  // The DOS header is 0x40 bytes long and keeps the offset of the PE signature at 0x3C.
  const std::uint32_t pe = ReadAt<std::uint32_t>(image, 0x3C);
  if (ReadAt<std::uint32_t>(image, pe) != 0x00004550) return false;  // "PE\0\0"
  const std::size_t coff = pe + 4;
  const std::uint16_t sectionCount = ReadAt<std::uint16_t>(image, coff + 2);
  const std::uint16_t optionalSize = ReadAt<std::uint16_t>(image, coff + 16);
  // The COFF header takes 20 bytes after the 4-byte signature. With the signature at 0x100, coff
  // is 0x104 and the optional header starts at 0x118.
  const std::size_t optional = coff + 20;
  const std::uint16_t magic = ReadAt<std::uint16_t>(image, optional);
  // Magic 0x20B marks a 64-bit image, whose wider fields move the data directories from 96 to 112.
  // The export directory is the first of them.
  const std::size_t directories = optional + (magic == 0x20B ? 112 : 96);
  const std::uint32_t exportRva = ReadAt<std::uint32_t>(image, directories);
  if (exportRva == 0) return true;
  const std::size_t sections = optional + optionalSize;
  // File offset of a relative virtual address, through the section table.
  auto offsetOf = [&](std::uint32_t rva) -> std::size_t {
    for (std::uint16_t i = 0; i < sectionCount; ++i) {
      const std::size_t section = sections + i * 40u;
      const std::uint32_t virtualSize = ReadAt<std::uint32_t>(image, section + 8);
      const std::uint32_t virtualAddress = ReadAt<std::uint32_t>(image, section + 12);
      const std::uint32_t rawSize = ReadAt<std::uint32_t>(image, section + 16);
      const std::uint32_t rawOffset = ReadAt<std::uint32_t>(image, section + 20);
      // The two sizes differ through padding or zero-filled data, so the larger one bounds the
      // section. With virtualAddress 0x3000 and rawOffset 0x1E00, address 0x3010 gives offset
      // 0x1E10.
      const std::uint32_t size = virtualSize > rawSize ? virtualSize : rawSize;
      if (rva >= virtualAddress && rva < virtualAddress + size) {
        return rawOffset + (rva - virtualAddress);
      }
    }
    // An address outside the sections maps to the end of the image, where ReadAt gives zero and
    // the name loop stops at once.
    return image.size();
  };
  const std::size_t exports = offsetOf(exportRva);
  table.functionCount = ReadAt<std::uint32_t>(image, exports + 20);
  const std::uint32_t nameCount = ReadAt<std::uint32_t>(image, exports + 24);
  // The name pointer table holds 4-byte relative addresses, so the table itself and each entry
  // must go through offsetOf.
  const std::size_t namePointers = offsetOf(ReadAt<std::uint32_t>(image, exports + 32));
  for (std::uint32_t i = 0; i < nameCount; ++i) {
    const std::size_t name = offsetOf(ReadAt<std::uint32_t>(image, namePointers + 4u * i));
    std::string text;
    for (std::size_t at = name; at < image.size() && image[at] != '\0'; ++at) text += image[at];
    table.names.push_back(text);
  }
  return true;
}

TEST(ModuleExports, ExactlyTheTwoEntryPointsUndecorated) {
  ExportTable table;
  ASSERT_TRUE(ReadExportTable(ModulePath(), table)) << ModulePath();
  EXPECT_EQ(std::set<std::string>(table.names.begin(), table.names.end()),
            (std::set<std::string>{kQuorlExport, kRukExport}));
  // The set above would hide a name listed twice, so the number of names is checked as well.
  EXPECT_EQ(table.names.size(), 2u);
  EXPECT_EQ(table.functionCount, 2u) << "no exports by ordinal only";
}

// The version resource that Windows shows in the file's properties: the
// release's version as file and product version, with name and description.
TEST(ModuleVersion, ResourceCarriesTheReleaseVersion) {
  const std::string path = ModulePath();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
  ASSERT_GT(size, 0u) << path << " has no version resource";
  // The pointers that VerQueryValueA returns point into this buffer, so it must outlive fixed and
  // text.
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, info.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  // Windows packs two 16-bit numbers into a DWORD: version 1.2.3 gives high 0x00010002 and low
  // 0x00030000.
  const DWORD high = (ZEBEXPORT_VERSION_MAJOR << 16) | ZEBEXPORT_VERSION_MINOR;
  const DWORD low = ZEBEXPORT_VERSION_PATCH << 16;
  EXPECT_EQ(fixed->dwFileVersionMS, high);
  EXPECT_EQ(fixed->dwFileVersionLS, low);
  EXPECT_EQ(fixed->dwProductVersionMS, high);
  EXPECT_EQ(fixed->dwProductVersionLS, low);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));

  const struct {
    const char* name;
    const char* value;
  } strings[] = {
      {"FileVersion", ZEBEXPORT_VERSION},    {"ProductVersion", ZEBEXPORT_VERSION},
      {"ProductName", "zebexport"},          {"FileDescription", ZEBEXPORT_DESCRIPTION},
      {"OriginalFilename", "zebexport.dll"},
  };
  for (const auto& s : strings) {
    // 040904B0 selects the string table for US English (0409) in Unicode (04B0). A resource stored
    // under another language would not be found.
    const std::string query = std::string("\\StringFileInfo\\040904B0\\") + s.name;
    char* text = nullptr;
    UINT chars = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), query.c_str(), reinterpret_cast<void**>(&text), &chars))
        << s.name;
    EXPECT_STREQ(text, s.value) << s.name;
  }
}

#endif

}  // namespace
