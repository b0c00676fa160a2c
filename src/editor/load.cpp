// LoadVC: a document read with its section index, the "Reading the file"
// notice over the work and the loader's failure notices.
#include "editor/editor.h"
#include "platform/files/file.h"
#include "platform/process/errors.h"
#include "platform/process/pool.h"
#include "screen/ending.h"
#include "screen/keys.h"
#include "screen/video_lib.h"
#include "shared.h"
#include "widgets/widgets.h"

namespace kv {

namespace {

constexpr long kMinFreeMemory = 32768;  // what editing needs left over

// The failure handler's notice (or the fault report), by error number.
void ReportFailure(int number, const std::string& name) {
  switch (number) {
    case err::kOutOfMemory:
    case err::kSubscriptOutOfRange:
    case err::kOutOfStringSpace:
      MessageVC(" Edit ", name, " Ok ", "", "", message::kTooLarge);
      return;
    case err::kBadFileNumber:
    case err::kFileNotFound:
    case err::kFileAlreadyOpen:
    case err::kFieldStatementActive:
    case err::kDeviceIoError:
    case err::kBadFileName:
    case err::kPermissionDenied:
    case err::kPathFileAccess:
    case err::kPathNotFound:
    case err::kInvalidName:
      MessageVC(" Edit ", name, " Ok ", "", "", message::kCantRead);
      return;
    default:
      FaultReport(number, " in LoadVC function");
  }
}

}  // namespace

int LoadVC(const std::string& path, Document& lines, TextArray& sections) {
  const int t = (ScreenRows - 25) / 2;
  const int x = PopupColumnOffset();
  const std::string name = FileNameVC(path);
  std::string saved(kNoticeRectBytes, ' ');
  try {
    SaveRect(t + 6, 25 + x, t + 17, 58 + x, saved);
    MessageVC(" Edit ", name, "", "", "", message::kReading);
    ReadDocument(path, lines, sections);
    if (FreeMemory() < kMinFreeMemory) RaiseError(err::kSubscriptOutOfRange);
    RestoreRect(t + 6, 25 + x, saved);
    return -1;
  } catch (...) {
    const int number = FailureNumber();  // anything else passes
    if (pc::ChannelOpen()) pc::AbandonChannel();
    ReportFailure(number, name);
    RestoreRect(t + 6, 25 + x, saved);
    return 0;
  }
}

}  // namespace kv
