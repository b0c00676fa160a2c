// LoadVC: one configuration document into 80-column lines, and its section
// index collected in the same pass.
#include <optional>

#include "document/document.h"
#include "platform/encoding.h"
#include "platform/errors.h"
#include "platform/file.h"
#include "screen/ending.h"
#include "screen/fields.h"
#include "screen/keys.h"
#include "screen/video_lib.h"
#include "shared.h"
#include "widgets/widgets.h"

namespace kv {

namespace {

constexpr int kNameWidth = 40;
constexpr long kMinFreeMemory = 32768;  // what editing needs left over

// Adds a section entry when line n is a header: "=== ", then " ===" found
// from one character after the end of that marker.
void CollectSection(const std::string& line, int n, TextArray& sections,
                    int& k) {
  size_t p = line.find("=== ");
  if (p == std::string::npos) return;
  size_t q = line.find(" ===", p + 5);
  if (q == std::string::npos) return;
  std::string name = line.substr(p + 4, q - p - 4);
  name.resize(kNameWidth, ' ');
  ++k;
  sections.RedimPreserve(k);
  sections[k] = name + RightField(NumText(n), 5);
}

// The line end most of the n lines read have, for the lines the user adds:
// CR LF when none has an end (or on a tie with it), then LF, then CR.
std::string MostCommonEnd(const TextArray& lines, int n,
                          const std::string& bytes) {
  int crlf = 0, lf = 0, cr = 0;
  for (int i = 1; i <= n; ++i) {
    const LineOrigin& o = lines.Origin(i);
    if (o.endSize == 0) continue;
    const size_t last = size_t(o.at) + o.size - 1;
    if (bytes[last] != '\n')
      ++cr;
    else if (o.endSize == 1)
      ++lf;
    else
      ++crlf;
  }
  if (crlf >= lf && crlf >= cr) return "\r\n";
  return lf >= cr ? "\n" : "\r";
}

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

// Called from inside a catch block: closes the channel, tells the user, puts
// the screen back.
int Recover(const std::string& name, int t, const std::string& saved) {
  int number = ErrorNumberOf(std::current_exception());
  if (pc::ChannelOpen()) pc::AbandonChannel();
  ReportFailure(number, name);
  RestoreRect(t + 6, 25, saved);
  return 0;
}

}  // namespace

std::string ExpandTabsVC(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 8);
  size_t i = 0;
  while (i < text.size() && out.size() < text.size()) {
    size_t tab = text.find('\t', i);
    if (tab == std::string::npos) {
      out.append(text, i);
      break;
    }
    out.append(text, i, tab - i).append(8, ' ');
    i = tab + 1;
  }
  out.resize(text.size());
  return out;
}

std::optional<pc::Encoding> EncodingToldBy(const std::string& path) {
  try {
    pc::OpenInput(path,
                  pc::MaxInputBytes * pc::WidestForm(pc::Encoding::kUtf8));
    const std::optional<pc::Encoding> told = pc::ToldEncoding(pc::InputData());
    pc::CloseChannel();
    return told;
  } catch (...) {
    FailureNumber();  // anything else passes
    if (pc::ChannelOpen()) pc::AbandonChannel();
    return std::nullopt;
  }
}

int LoadVC(const std::string& path, TextArray& lines, TextArray& sections) {
  int t = (ScreenRows - 25) / 2;
  std::string name = FileNameVC(path);
  std::string saved(kNoticeRectBytes, ' ');
  try {
    SaveRect(t + 6, 25, t + 17, 58, saved);
    MessageVC(" Edit ", name, "", "", "", message::kReading);
    // Before the encoding is known the file may be UTF-8, whose characters
    // take up to four bytes each: the limit is on its code page 866 text.
    const std::optional<pc::Encoding> readAs = lines.ReadAs();
    const long limit = pc::MaxInputBytes *
                       pc::WidestForm(readAs.value_or(pc::Encoding::kUtf8));
    pc::OpenInput(path, limit);
    if (pc::InputLength() > limit) RaiseError(err::kOutOfMemory);
    const std::string_view data = pc::InputData();
    const pc::Encoding encoding =
        readAs ? *readAs : pc::RecognizeEncoding(data);
    const bool asRead = encoding == pc::Encoding::kCp866;
    // One byte a character: the byte limit itself.
    const bool utf8 = encoding == pc::Encoding::kUtf8;
    if (!utf8 && pc::InputLength() > pc::MaxInputBytes)
      RaiseError(err::kOutOfMemory);
    // A byte-order mark is no text: line 1 begins after it.
    const size_t lead = pc::LeadingMarkSize(encoding, data);
    if (lead) pc::SkipInputBytes(lead);
    int n = 0;
    int k = 0;
    std::string raw, text;
    size_t characters = 0;  // of the lines read, in code page 866
    size_t tailAt = lead;
    while (!pc::InputAtEnd()) {
      if (n == kMaxLines) RaiseError(err::kOutOfMemory);
      ++n;
      lines.RedimPreserve(n);
      pc::ReadLineInto(raw);
      size_t at = 0, size = 0, endSize = 0;
      pc::LastLineSpan(at, size, endSize);
      lines.SetOrigin(n,
                      {static_cast<uint32_t>(at), static_cast<uint32_t>(size),
                       static_cast<uint32_t>(endSize), LineKind::kRead});
      tailAt = at + size;
      // Cut or padded to 80 columns, in the element's own storage; another
      // encoding's characters from the line's bytes as they stand in the
      // file, so that the line is what its bytes read as.
      const std::string_view content = data.substr(at, size - endSize);
      if (asRead) {
        LoadedLineInto(raw, lines[n]);
      } else if (pc::IsAscii(content)) {
        LoadedLineInto(content, lines[n]);
        characters += size;
      } else {
        characters += pc::DecodeInto(encoding, content, text) + endSize;
        LoadedLineInto(text, lines[n]);
      }
      if (n >= 4) CollectSection(lines[n], n, sections, k);
    }
    // The limit is on the document in code page 866.
    if (utf8 && characters + pc::CharacterCount(encoding, data.substr(tailAt)) >
                    static_cast<size_t>(pc::MaxInputBytes))
      RaiseError(err::kOutOfMemory);
    std::string bytes = pc::TakeInputBytes();
    std::string end = MostCommonEnd(lines, n, bytes);
    lines.SetSource(std::move(bytes), lead, tailAt, std::move(end));
    lines.SetEncoding(encoding);
    pc::CloseChannel();
    // A last section named like "End" marks the end of the file.
    if (k >= 2 && FindText(1, sections[k], "End") > 0)
      sections.RedimPreserve(k - 1);
    if (FreeMemory() < kMinFreeMemory) RaiseError(err::kSubscriptOutOfRange);
    RestoreRect(t + 6, 25, saved);
    return -1;
  } catch (...) {
    FailureNumber();  // anything else passes
    return Recover(name, t, saved);
  }
}

}  // namespace kv
