// Documents on disk: loading with the section index, saving, and the
// search over their lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/pool.h"
#include "screen/find_text.h"

namespace kv {

// Highest line count a document may reach, loaded or edited: line numbers
// are 16-bit signed.
constexpr int kMaxLines = 32767;

// -1 when the file was read into lines and sections, 0 after a notice.
int LoadVC(const std::string& path, TextArray& lines, TextArray& sections);
std::string ExpandTabsVC(const std::string& text);
// The encoding a file's own bytes tell (pc::ToldEncoding); empty when they
// tell none or the file cannot be read.
std::optional<pc::Encoding> EncodingToldBy(const std::string& path);

// -1 when every line was written, 0 after "Can't save the file".
int SaveVC(const std::string& path, const TextArray& lines);

// The line the loader makes of a line's bytes (its end left off): NULs
// dropped, cut or padded to 80 columns, tabs expanded.
void LoadedLineInto(std::string_view content, std::string& line);
// True when line is still what the loader made of content.
bool IsLoadedForm(std::string_view content, const std::string& line);
// The same for content in encoding e: its characters in code page 866
// (kPlaceholder for those it lacks), one column each.
void LoadedLineInto(pc::Encoding e, std::string_view content,
                    std::string& line);
bool IsLoadedForm(pc::Encoding e, std::string_view content,
                  const std::string& line);
// A line whose text passes column 80 (tabs expanded): where in content its
// hidden rest begins, and how many columns of the window the byte there
// fills (a tab that begins inside it).
bool FindHiddenRest(std::string_view content, size_t& restAt, int& tailCols);
bool FindHiddenRest(pc::Encoding e, std::string_view content, size_t& restAt,
                    int& tailCols);
// Line i of a document in another encoding than code page 866 shows a
// character that encoding's file holds and code page 866 lacks (or a broken
// UTF-8 sequence): its window part cannot be edited without losing it.
bool HoldsPlaceholder(const TextArray& lines, int i);
// Line i shows its first 80 columns of a longer line and holds the rest.
bool IsLongLine(const TextArray& lines, int i);
// Puts visible, the edited window part of long line i, before its hidden
// rest and its end; the line is then what the loader makes of that.
void ReplaceVisiblePart(TextArray& lines, int i, std::string visible);
// The bytes long line i would hold with visible before its hidden rest.
std::string WithHiddenRest(const TextArray& lines, int i, std::string visible);
// By the CR rules a CR is part of a line only right after a LF (NULs
// between aside): true when text holds one that is not.
bool HoldsLoneCr(std::string_view text);
// What a save writes of a line with these bytes (empty when not read) and
// this text: the bytes without their end while the text is what the loader
// made of them, else the text without trailing blanks.
std::string_view WrittenText(std::string_view bytes, uint32_t endSize,
                             const std::string& line);
// The same in encoding e, the text's bytes in e built in scratch.
std::string_view WrittenText(pc::Encoding e, std::string_view bytes,
                             uint32_t endSize, const std::string& line,
                             std::string& scratch);
// What a save writes: each line as read while it is what the loader made
// of it, else its text without trailing blanks, each with its own end (new
// lines get the document's); fillers after the last written line left off;
// then the bytes that followed the last line of the file. By the CR rules a
// byte is added where lines meet anew so that the file reads back: a LF
// after a lone CR the next line's LF would go to, a blank after a line's
// last LF, and the document's end on the last line when no CR is left.
std::string DocumentBytes(const TextArray& lines);

// The first of lines from..to in which FindText(1, line, pattern) finds the
// pattern, with its position in at; 0 (and at 0) when none does.
int FindInLines(const TextArray& lines, int from, int to,
                const std::string& pattern, int& at);
// Seam for tests: FindInLines sifts 16 places at a time even where the
// machine could take 32.
extern bool NarrowSieve;

}  // namespace kv
