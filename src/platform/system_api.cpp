#include "system_api.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "application.h"
#include "os_services.h"
#include "platform.h"
#include "strands.h"

namespace bw::sys {

// ---- Registry ------------------------------------------------------------------------------

// An open key: its path and the values it held when it was opened.
struct RegKeyHandle {
    std::string path;
    std::vector<RegValue> values;
};

namespace {

constexpr LONG ERROR_INVALID_PARAMETER = 87;

RegKeyHandle local_machine_root;

std::set<RegKeyHandle*>& OpenKeys() {
    static std::set<RegKeyHandle*> keys;
    return keys;
}

bool ValidKey(HKEY key) {
    return key == HKEY_LOCAL_MACHINE || OpenKeys().count(key) > 0;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string JoinKeyPath(const std::string& base, const char* sub_key) {
    std::string sub = sub_key;
    while (!sub.empty() && sub.front() == '\\') sub.erase(sub.begin());
    if (base.empty()) return sub;
    if (sub.empty()) return base;
    return base + "\\" + sub;
}

}  // namespace

const HKEY HKEY_LOCAL_MACHINE = &local_machine_root;

LONG RegOpenKeyA(HKEY key, const char* sub_key, HKEY* result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    if (!ValidKey(key)) return ERROR_INVALID_HANDLE;
    std::string path = JoinKeyPath(key->path, sub_key ? sub_key : "");
    if (path.empty()) {
        *result = HKEY_LOCAL_MACHINE;  // the root itself, which is never closed
        return ERROR_SUCCESS;
    }
    Registry* registry = Services().registry;
    std::optional<std::vector<RegValue>> values;
    if (registry) values = registry->ReadKey(path);
    if (!values) return ERROR_FILE_NOT_FOUND;
    auto* handle = new RegKeyHandle{path, std::move(*values)};
    OpenKeys().insert(handle);
    *result = handle;
    return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, const char* value_name, DWORD* /*reserved*/, DWORD* type,
                      BYTE* data, DWORD* data_size) {
    if (!ValidKey(key)) return ERROR_INVALID_HANDLE;
    if (data && !data_size) return ERROR_INVALID_PARAMETER;
    std::string name = value_name ? value_name : "";
    auto it = std::find_if(key->values.begin(), key->values.end(),
                           [&](const RegValue& v) { return EqualNoCase(v.name, name); });
    if (it == key->values.end()) return ERROR_FILE_NOT_FOUND;
    if (type) *type = it->type;
    DWORD size = static_cast<DWORD>(it->data.size());
    LONG status = ERROR_SUCCESS;
    if (data) {
        if (*data_size < size)
            status = ERROR_MORE_DATA;  // nothing is written past the caller's buffer
        else
            std::copy(it->data.begin(), it->data.end(), data);
    }
    if (data_size) *data_size = size;
    return status;
}

LONG RegCloseKey(HKEY key) {
    if (key == HKEY_LOCAL_MACHINE) return ERROR_SUCCESS;
    if (OpenKeys().erase(key) == 0) return ERROR_INVALID_HANDLE;
    delete key;
    return ERROR_SUCCESS;
}

// ---- Strings -------------------------------------------------------------------------------

int CompareStringA(DWORD /*locale*/, DWORD /*flags*/, const char* s1, int n1, const char* s2,
                   int n2) {
    if (!s1 || !s2 || n1 < -1 || n2 < -1) return 0;
    std::size_t len1 = n1 == -1 ? std::strlen(s1) : static_cast<std::size_t>(n1);
    std::size_t len2 = n2 == -1 ? std::strlen(s2) : static_cast<std::size_t>(n2);
    int c = std::memcmp(s1, s2, std::min(len1, len2));
    if (c == 0) c = len1 < len2 ? -1 : (len1 > len2 ? 1 : 0);
    return c < 0 ? CSTR_LESS_THAN : (c > 0 ? CSTR_GREATER_THAN : CSTR_EQUAL);
}

// ---- Test opening --------------------------------------------------------------------------

namespace {

struct ProbeHandle {};

std::set<HANDLE>& ProbeHandles() {
    static std::set<HANDLE> handles;
    return handles;
}

}  // namespace

const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));

HANDLE CreateFileA(const char* file_name, DWORD /*access*/, DWORD /*share_mode*/,
                   void* /*security*/, DWORD /*creation*/, DWORD /*flags*/,
                   HANDLE /*template_file*/) {
    if (!file_name) return INVALID_HANDLE_VALUE;
    std::string device = file_name;
    PortProbe* probe = Services().probe;
    bool ok = probe && probe->CanOpen(device);
    Observers::Notify([&](EventObserver& o) { o.OnTestOpen(device, ok); });
    if (!ok) return INVALID_HANDLE_VALUE;
    HANDLE handle = new ProbeHandle;
    ProbeHandles().insert(handle);
    return handle;
}

BOOL CloseHandle(HANDLE handle) {
    if (ProbeHandles().erase(handle) == 0) return 0;
    delete static_cast<ProbeHandle*>(handle);
    return 1;
}

// ---- Version information -------------------------------------------------------------------

namespace {

std::vector<std::uint8_t> ReadVersionBlock(const char* file_name) {
    VersionInfo* version = Services().version;
    if (!version || !file_name) return {};
    return version->ReadBlock(file_name);
}

}  // namespace

DWORD GetFileVersionInfoSizeA(const char* file_name, DWORD* handle) {
    if (handle) *handle = 0;
    std::vector<std::uint8_t> block = ReadVersionBlock(file_name);
    if (block.empty()) return 0;
    // Never less than a whole record, so that VerQueryValueA on a block of this size stays
    // inside it even when the record in the file is cut short.
    return static_cast<DWORD>(std::max(block.size(), sizeof(VersionRecord)));
}

BOOL GetFileVersionInfoA(const char* file_name, DWORD /*handle*/, DWORD size, void* data) {
    if (!data) return 0;
    std::vector<std::uint8_t> block = ReadVersionBlock(file_name);
    if (block.size() < sizeof(VersionRecord) || size < sizeof(VersionRecord)) return 0;
    std::memcpy(data, block.data(), std::min<std::size_t>(size, block.size()));
    return 1;
}

BOOL VerQueryValueA(const void* block, const char* sub_block, void** buffer, UINT* size) {
    if (!block || !sub_block || !buffer || std::strcmp(sub_block, "\\") != 0) return 0;
    VersionRecord record;
    std::memcpy(&record, block, sizeof record);
    if (std::memcmp(record.marker, kVersionRecordMarker, sizeof record.marker) != 0 ||
        record.fixed.dwSignature != kFixedFileInfoSignature)
        return 0;
    auto* bytes = static_cast<const std::uint8_t*>(block);
    *buffer = const_cast<std::uint8_t*>(bytes + offsetof(VersionRecord, fixed));
    if (size) *size = sizeof(VS_FIXEDFILEINFO);
    return 1;
}

// ---- Process -------------------------------------------------------------------------------

DWORD GetCurrentDirectoryA(DWORD size, char* buffer) {
    WorkingDirectory* cwd = Services().cwd;
    std::optional<std::string> dir = cwd ? cwd->Current() : std::nullopt;
    if (!dir) return 0;
    DWORD length = static_cast<DWORD>(dir->size());
    if (!buffer || size <= length) return length + 1;  // the size needed, with the zero
    std::memcpy(buffer, dir->c_str(), length + 1);
    return length;
}

std::string ProcessArgumentZero() {
    ProcessControl* process = Services().process;
    return process ? process->ExecutablePath() : std::string();
}

// ---- Sound ---------------------------------------------------------------------------------

namespace {

constexpr std::size_t kRiffHeader = 8;

// The length of a WAVE image in memory, from its RIFF header; 0 if it is none.
std::size_t WaveImageSize(const std::uint8_t* image) {
    if (std::memcmp(image, "RIFF", 4) != 0) return 0;
    std::uint32_t chunk =
        image[4] | image[5] << 8 | image[6] << 16 | static_cast<std::uint32_t>(image[7]) << 24;
    return kRiffHeader + chunk;
}

}  // namespace

BOOL PlaySoundA(const void* sound, void* /*module*/, DWORD flags) {
    if (!sound) return 1;                 // stops playback: nothing is playing for long
    if (!(flags & SND_MEMORY)) return 0;  // only images in memory are played
    auto* image = static_cast<const std::uint8_t*>(sound);
    std::size_t size = WaveImageSize(image);
    if (size == 0) return 0;
    Observers::Notify([&](EventObserver& o) { o.OnTone(image, size); });
    if (Sound* s = Services().sound) s->PlayAsync(image, size);
    return 1;
}

BOOL MessageBeep(UINT /*type*/) {
    Observers::Notify([](EventObserver& o) { o.OnBeep(); });
    if (Sound* s = Services().sound) s->Beep();
    return 1;
}

// ---- Waiting and ending --------------------------------------------------------------------

void Sleep(DWORD ms) {
    const Clock* clock = Services().clock;
    SleepUntil(clock ? clock->Now() + ms : 0);
}

namespace {

// The wait of a single run: the timeline's callbacks run on the way (virtual or real time).
void WaitOnClock(double t) {
    Clock* clock = Services().clock;
    Timeline* timeline = Services().timeline;
    if (!clock) return;
    if (timeline)
        timeline->RunUntil(std::max(t, clock->Now()));
    else
        clock->AdvanceTo(t);
}

}  // namespace

void SleepUntil(double t) {
    if (Application) Application->ThrowIfHalted();
    // While tasks run side by side, the wait goes through their baton.
    Strands* strands = Services().strands;
    if (!strands || !strands->TakeWait(t)) WaitOnClock(t);
    if (Application) Application->ThrowIfHalted();
}

double ClockMs() {
    const Clock* clock = Services().clock;
    return clock ? clock->Now() : 0;
}

DWORD GetTickCount() {
    const Clock* clock = Services().clock;
    return clock ? static_cast<DWORD>(static_cast<std::uint64_t>(clock->Now())) : 0;
}

void ExitProcess(UINT code) {
    if (Application) Application->ExitProcess(static_cast<int>(code));
    throw ProcessHalt{static_cast<int>(code)};
}

// ---- Text files ----------------------------------------------------------------------------

namespace {

class TextModeFile : public TextFile {
  public:
    explicit TextModeFile(std::unique_ptr<ByteSource> source) : source_(std::move(source)) {}
    int GetChar() override {
        while (!ended_) {
            int c = source_->Next();
            if (c == '\r') continue;
            if (c < 0 || c == 0x1A) break;
            return c;
        }
        ended_ = true;  // the end stays the end, also after a 0x1A
        return -1;
    }

  private:
    std::unique_ptr<ByteSource> source_;
    bool ended_ = false;
};

class BytesSource : public ByteSource {
  public:
    explicit BytesSource(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    int Next() override { return next_ < bytes_.size() ? bytes_[next_++] : -1; }

  private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t next_ = 0;
};

}  // namespace

std::unique_ptr<ByteSource> OpenFile(const std::string& path, FileRefusal* refusal) {
    Files* files = Services().files;
    OpenedFile opened = files ? files->Open(path) : OpenedFile{nullptr, FileRefusal::kCannotOpen};
    if (refusal) *refusal = opened.refusal;
    return std::move(opened.source);
}

std::unique_ptr<TextFile> OpenTextFile(const std::string& path, FileRefusal* refusal) {
    std::unique_ptr<ByteSource> source = OpenFile(path, refusal);
    if (!source) return nullptr;
    return std::make_unique<TextModeFile>(std::move(source));
}

std::vector<std::uint8_t> ReadAll(ByteSource& source) {
    std::vector<std::uint8_t> bytes;
    for (int b = source.Next(); b >= 0; b = source.Next())
        bytes.push_back(static_cast<std::uint8_t>(b));
    return bytes;
}

std::unique_ptr<TextFile> TextModeOf(const std::vector<std::uint8_t>& bytes) {
    return std::make_unique<TextModeFile>(std::make_unique<BytesSource>(bytes));
}

char PathSeparator() {
    Files* files = Services().files;
    return files ? files->PathSeparator() : '\\';
}

}  // namespace bw::sys
