/*
 * Holds the library's process-wide state: error codes and messages, date and number settings, file
 * defaults and hook tables, all set to their start values by OvCommonInit, which must run before
 * anything reads them. An error enters through SetError, which records it and, while
 * ImmediateErrors is on, hands it straight to FatalErrorHandler. That handler either passes
 * control to ErrorCallback, throws EOrvelError, or shows the text and ends the process through the
 * FatalExit hooks. Callers read an error once through GetErrorMessage or PendingErrorText, and
 * FirstError keeps the first of several errors.
 */
#include "xbase/core/ovcommon.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>
#include <string_view>
#include <utility>

#include "platform/os/CodePage1252.h"
#include "platform/os/CodePage850.h"

namespace xbase {

// Start-up values are set by OvCommonInit.
std::uint16_t ErrorCode;
// Set together with ErrorCode by SetError, but cleared by GetErrorMessage, so it marks an error
// whose message has not been read yet.
std::uint16_t PendingError;
std::string LastErrorMessage;
// When true, SetError calls FatalErrorHandler before it returns, so the caller of SetError may
// never get control back.
bool ImmediateErrors;
bool RaiseErrors;
// Guards FatalErrorHandler against re-entry while the process is being ended.
bool InErrorHandler;
// When set, takes over the whole fatal path, even when ErrorCode is 0.
std::function<void()> ErrorCallback;
FatalExitHooks FatalExit;

std::uint8_t SetDateCode;
std::uint8_t LanguageDateCode;
bool SetCenturyFlag;
std::uint16_t CenturyWindowStart;
char DecimalPoint;
char ThousandsSeparator;
std::set<char> ValidFieldTypes;
std::uint8_t DefaultVersionByte;
std::uint8_t CustomVersionByte;
std::uint8_t CustomMemoVersionByte;
std::uint16_t DefaultMemoBlockSize;
bool FlushAfterWrite;
bool CountFromFileSize;
bool NetworkLocking;
std::uint32_t ReadAheadSize;
std::uint32_t RecordCacheSize;
std::uint8_t EofByte;
std::string TempFilePrefix;
std::array<std::uint8_t, 36> Level7LanguageDriver;
std::uint8_t CurrentWorkArea;

IndexHooks IndexHookTable;
ExprHooks ExprHookTable;
MemoHooks MemoHookTable;
ErrorHooks ErrorHookTable;
CompiledExpr* CurrentKeyExpr;
std::function<void*()> EvaluateCurrentHook;
std::function<void(const std::string&, void*, std::uint16_t)> VirtualFileHook;
bool IndexingEnabled;
bool ParserPresent;

namespace {

// One entry of kErrorCodeTable; the table must stay sorted by code for the binary search in
// CodeTextOf.
struct CodeText {
  std::uint16_t code;
  std::string_view text;
};

// Sorted by code. 1203..1299 share one text (see CodeTextOf).
constexpr CodeText kErrorCodeTable[] = {
    {1, "Invalid DOS function code"},
    {2, "File not found"},
    {3, "Path not found"},
    {4, "Too many open files"},
    {5, "File access denied"},
    {6, "Invalid file handle"},
    {8, "Not enough memory"},
    {9, "Memory block address invalid"},
    {10, "Environment invalid"},
    {11, "Format invalid"},
    {12, "Invalid file access code"},
    {13, "Data invalid"},
    {14, "Unknown unit"},
    {15, "Invalid drive number"},
    {16, "Cannot remove current directory"},
    {17, "Cannot rename across drives"},
    {18, "Too many open files"},
    {19, "Disk write-protected"},
    {20, "Unknown unit"},
    {21, "Drive not ready"},
    {22, "Unknown command"},
    {23, "CRC error in data"},
    {24, "Bad drive request structure length"},
    {25, "Disk seek error"},
    {26, "Unknown media type"},
    {27, "Disk sector not found"},
    {28, "Printer out of paper"},
    {29, "Device write fault"},
    {30, "Device read fault"},
    {31, "General failure"},
    {32, "File sharing violation"},
    {33, "File lock violation"},
    {34, "Disk change invalid"},
    {35, "File Control Block unavailable"},
    {36, "File sharing buffer overflow"},
    {50, "Unsupported network request"},
    {51, "Remote machine not listening"},
    {52, "Duplicate name on network"},
    {53, "Network name not found"},
    {54, "Network busy"},
    {55, "Device no longer exists on network"},
    {56, "Net-Bios command limit exceeded"},
    {57, "Error in network adapter hardware"},
    {58, "Incorrect response from network"},
    {59, "Unexpected network error"},
    {60, "Remote adapter incompatible"},
    {100, "Disk read error"},
    {101, "Disk write error (probable cause: Disk Full)."},
    {102, "File not assigned"},
    {103, "File not open"},
    {104, "File not open for input"},
    {105, "File not open for output"},
    {106, "Invalid numeric format"},
    {150, "Disk write-protected"},
    {151, "Unknown unit"},
    {152, "Drive not ready"},
    {153, "Unknown command"},
    {154, "CRC error in data"},
    {155, "Bad drive request structure length"},
    {156, "Disk seek error"},
    {157, "Unknown media type"},
    {158, "Disk sector not found"},
    {159, "Printer out of paper"},
    {160, "Device write fault"},
    {161, "Device read fault"},
    {162, "File sharing violation"},
    {200, "Division by zero error"},
    {201, "Range check error"},
    {202, "Stack overflow error"},
    {203, "Heap overflow error"},
    {204, "Invalid pointer operation"},
    {205, "Floating point overflow"},
    {206, "Floating point underflow"},
    {207, "Invalid floating point operation"},
    {208, "Overlay-manager not installed"},
    {209, "Overlay file read error"},
    {210, "Not a dBASE data file"},
    {211, "Invalid database field type encountered"},
    {212, "Request beyond range"},
    {213, "End of file found unexpectedly"},
    {214, "File already in use"},
    {215, "No database in use"},
    {216, "GP Fault"},
    {217, "Insufficient memory"},
    {218, "Invalid pointer specified"},
    {219, "Cannot duplicate file handle"},
    {220, "Invalid parameter"},
    {221, "Index file not open"},
    {222, "Corrupted index file"},
    {223, "Index version mismatch"},
    {224, "Cyclical relationship detected"},
    {225, "Exclusive Use() required"},
    {226, "BROWSE not active"},
    {227, "Insufficient disk space "},
    {228, "Unbalanced Push/Pop operation "},
    {229, "dBASE IV memo files not supported"},
    {230, "No dBASE memory variables loaded"},
    {231, "Screen library not open"},
    {239, "Missing colon in time"},
    {240, "Non-numeric character in time"},
    {241, "Invalid time specified"},
    {242, "Negative time specified"},
    {243, "TimeDiff result negative"},
    {254, "Orvel internal error"},
    {266, "Invalid size"},
    {1003, "Invalid memo address"},
    {1004, "Disk full"},
    {1005, "Memo file write error"},
    {1007, "Memo file is already open"},
    {1012, "Insufficient disk space to pack memo file"},
    {1017, "Cannot lock memo file"},
    {1018, "Cannot unlock memo file"},
    {1019, "Invalid memo operation: database not open or no memo field in database"},
    {1100, "Not a valid operation on Linked List"},
    {1101, "Virtual File Manager Unit not Linked in"},
    {1102, "Virtual File Memory Management Error"},
    {1103, "Invalid Operation "},
    {1200, "Record not locked"},
    {1201, "File not locked"},
    {1202, "Busy: another program is using the database"},
    {1300, "File format not supported"},
};

// A range check first, then lower_bound over the sorted table. For example, 1250 gives "Network
// Error", 2 gives "File not found", and 7, which has no entry, gives "Undefined error".
std::string_view CodeTextOf(std::uint16_t code) {
  if (code >= 1203 && code <= 1299) return "Network Error";
  const auto* end = std::end(kErrorCodeTable);
  const auto* it = std::lower_bound(std::begin(kErrorCodeTable), end, code,
                                    [](const CodeText& e, std::uint16_t c) { return e.code < c; });
  if (it != end && it->code == code) return it->text;
  return "Undefined error";
}

// POSIX keeps 8 bits of an exit status: 256 would read as success.
int ExitStatusOf(std::uint16_t code) { return code > 255 ? 255 : code; }

// The flags are ignored. The caption and text are converted from ANSI to UTF-8, and the caption
// comes first on its own line.
void WriteBoxToStderr(const std::string& text, const std::string& caption, unsigned) {
  const std::string out =
      platform::os::AnsiToUtf8(caption) + "\n" + platform::os::AnsiToUtf8(text) + "\n";
  std::fwrite(out.data(), 1, out.size(), stderr);
  std::fflush(stderr);
}

// The areas are closed only on the way out: an operation may be using one right now.
void CloseAreasAndExit(int status) {
  if (FatalExit.CloseAllAreas) FatalExit.CloseAllAreas();
  std::exit(status);
}

// Keeps InErrorHandler set while the process is being ended, and clears it again when a
// replacement exit returns or throws.
class InErrorHandlerScope {
 public:
  InErrorHandlerScope() { InErrorHandler = true; }
  ~InErrorHandlerScope() { InErrorHandler = false; }
  InErrorHandlerScope(const InErrorHandlerScope&) = delete;
  InErrorHandlerScope& operator=(const InErrorHandlerScope&) = delete;
};

}  // namespace

// The message is stored before the handler runs, because the handler reads it through
// GetErrorMessage.
void SetError(std::uint16_t code, const std::string& message) {
  ErrorCode = code;
  PendingError = code;
  LastErrorMessage = message;
  if (ImmediateErrors) FatalErrorHandler();
}

void ReportWarning(std::uint16_t code, const std::string& message) {
  if (ErrorHookTable.Warning) ErrorHookTable.Warning(code, message);
}

// The order is: re-entry check, callback, no error, throw, box, then terminate.
void FatalErrorHandler() {
  if (InErrorHandler) return;
  // Set before the callback so that the callback can still use PendingErrorText.
  PendingError = ErrorCode;
  if (ErrorCallback) {
    ErrorCallback();
    return;
  }
  // With no callback and no error there is nothing to report.
  if (ErrorCode == 0) return;
  std::string text = ErrorText(ErrorCode) + "\r\n" + GetErrorMessage();
  // The throw comes before truncation, so the exception carries the full text. The message has
  // already been taken out of LastErrorMessage by GetErrorMessage.
  if (RaiseErrors) RaiseOrvelError(text);
  if (text.size() > 255) text.resize(255);
  // For example, 210 exits with 210 and 1017 with 255.
  const int status = ExitStatusOf(ErrorCode);
  ShowErrorBox(text, "Program halted.", kIconHand);
  // Only the terminate step is guarded, so an error raised while areas are closed returns at once
  // instead of recursing.
  InErrorHandlerScope closing;
  // If Terminate returns, or there is none, the caller continues with ErrorCode still set.
  if (FatalExit.Terminate) FatalExit.Terminate(status);
}

// For example, 2 gives "Error # 2 (File not found)", and 0 gives an empty text.
std::string ErrorText(std::uint16_t code) {
  if (code == 0) return {};
  return "Error # " + std::to_string(code) + " (" + std::string(CodeTextOf(code)) + ")";
}

std::string GetErrorMessage() {
  // A moved-from string is left in a valid but unspecified state, hence the explicit clear.
  std::string message = std::move(LastErrorMessage);
  LastErrorMessage.clear();
  PendingError = 0;
  return message;
}

// ErrorText must be built before GetErrorMessage, because GetErrorMessage resets PendingError to
// 0.
std::string PendingErrorText() {
  if (PendingError == 0) return {};
  std::string text = ErrorText(PendingError) + "\r\n";
  return text + GetErrorMessage();
}

// Returns the previous setting so that the caller can restore it.
bool SetRaiseErrors(bool flag) { return std::exchange(RaiseErrors, flag); }

bool SetImmediateErrors(bool flag) { return std::exchange(ImmediateErrors, flag); }

void RaiseOrvelError(const std::string& message) { throw EOrvelError(message); }

// Unlike GetErrorMessage, this leaves LastErrorMessage and PendingError in place.
void RaiseStoredError() { RaiseOrvelError(ErrorText(ErrorCode) + "\r\n" + LastErrorMessage); }

// Only the first non-zero error is kept; later errors noted through the same object are ignored.
void FirstError::Note() {
  if (code_ != 0 || ErrorCode == 0) return;
  code_ = ErrorCode;
  message_ = LastErrorMessage;
}

// Writes the first error back over any later one, but leaves PendingError untouched.
FirstError::~FirstError() {
  if (code_ == 0) return;
  ErrorCode = code_;
  LastErrorMessage = message_;
}

void ShowErrorBox(const std::string& text, const std::string& caption, unsigned flags) {
  if (FatalExit.ShowBox) FatalExit.ShowBox(text, caption, flags);
}

// For example, "fr" with "CA" gives 7, "fr" with another territory gives 4, and an unlisted
// language gives 0.
std::uint8_t LanguageDateCodeOf(const platform::os::Language& language) {
  const std::string& lang = language.language;
  if (lang == "de") return 5;
  if (lang == "en") return language.territory == "US" ? 0 : 2;
  if (lang == "es") return 6;
  if (lang == "fr") return language.territory == "CA" ? 7 : 4;
  if (lang == "it") return 3;
  if (lang == "ru") return 8;
  return 0;
}

// Global operator new throws std::bad_alloc on failure, so pointer is never left null.
void GetMem(void*& pointer, std::uint16_t size) { pointer = ::operator new(size); }

// A null pointer becomes error 9, which goes through SetError and therefore possibly through the
// fatal path.
void FreeMem(void*& pointer, std::uint16_t) {
  if (pointer == nullptr) {
    SetError(9, "Attempt to free NIL pointer [FreeMem()]");
    return;
  }
  ::operator delete(pointer);
  pointer = nullptr;
}

// Always this fixed value; no memory is measured.
std::int32_t MaxAvail() { return 0x7FFFFFFF; }

std::string AnsiToOemStr(const std::string& text) { return platform::os::AnsiToOem(text); }

std::string OemToAnsiStr(const std::string& text) { return platform::os::OemToAnsi(text); }

CalendarDate Today() {
  // Every shared append writes the date: it is worked out again only when the day may have
  // turned. A clock change of up to an hour (summer time) is allowed for by working it out
  // afresh on every call in the day's last hour.
  thread_local CalendarDate date{};
  thread_local std::time_t validUntil = 0;
  const std::time_t now = std::time(nullptr);
  // The second test catches a clock set back by more than a day, which would otherwise keep a
  // stale date.
  if (now >= validUntil || now < validUntil - 86400) {
    std::tm local{};
    localtime_r(&now, &local);
    // tm_wday counts from Sunday as 0, so Sunday is stored as 1.
    date = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday + 1};
    const std::time_t leftToday = 86400 - (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
    // For example, at 22:00:00 leftToday is 7200 and the cache holds until 23:00. From 23:00 on,
    // leftToday - 3600 is at most 0, so every call recomputes the date.
    validUntil = now + std::max<std::time_t>(0, leftToday - 3600);
  }
  return date;
}

void OvCommonInit(const platform::os::Language& userLanguage) {
  ErrorCode = 0;
  PendingError = 0;
  LastErrorMessage.clear();
  ImmediateErrors = true;
  RaiseErrors = false;
  InErrorHandler = false;
  ErrorCallback = nullptr;
  FatalExit = {WriteBoxToStderr, nullptr, CloseAreasAndExit};

  LanguageDateCode = LanguageDateCodeOf(userLanguage);
  SetDateCode = LanguageDateCode;
  SetCenturyFlag = false;
  // The window starts 70 years before the current year as reported by the clock.
  CenturyWindowStart = static_cast<std::uint16_t>(Today().year - 70);
  // Codes 3 to 6 (it, fr outside Canada, de, es) use a decimal comma with a dot separator, and
  // code 8 (ru) uses a blank as the separator.
  switch (LanguageDateCode) {
    case 3: case 4: case 5: case 6:
      DecimalPoint = ',';
      ThousandsSeparator = '.';
      break;
    case 8:
      DecimalPoint = '.';
      ThousandsSeparator = ' ';
      break;
    default:
      DecimalPoint = '.';
      ThousandsSeparator = ',';
      break;
  }
  ValidFieldTypes = {'C', 'D', 'F', 'L', 'M', 'N'};
  DefaultVersionByte = 0x8B;
  CustomVersionByte = 0;
  CustomMemoVersionByte = 0;
  DefaultMemoBlockSize = 512;
  FlushAfterWrite = false;
  CountFromFileSize = false;
  NetworkLocking = true;
  ReadAheadSize = 64 * 1024;
  RecordCacheSize = 8 * 1024 * 1024;
  EofByte = 0x1A;
  TempFilePrefix = "OVP";
  // The remaining bytes of the 36-byte array are zero-filled by aggregate initialization.
  Level7LanguageDriver = {'D', 'B', 'W', 'I', 'N', 'W', 'E', '0'};
  CurrentWorkArea = 1;

  IndexHookTable = {};
  ExprHookTable = {};
  MemoHookTable = {};
  ErrorHookTable = {};
  // After the tables are cleared, only the fatal hook gets a default.
  ErrorHookTable.FatalError = FatalErrorHandler;
  CurrentKeyExpr = nullptr;
  EvaluateCurrentHook = nullptr;
  VirtualFileHook = nullptr;
  IndexingEnabled = false;
  ParserPresent = false;
}

// Only the message is released; every other setting keeps its value until OvCommonInit runs again.
void OvCommonDone() { LastErrorMessage.clear(); }

}  // namespace xbase
