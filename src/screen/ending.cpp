/*
 * Clears the screen, writes any closing lines in grey and leaves by throwing ProgramExit, so code
 * after a call never runs. The flag thrown is true in the two endings that leave text on the
 * screen.
 */
#include "screen/ending.h"

#include "platform/console/video.h"
#include "platform/process/errors.h"
#include "platform/text/cp866.h"
#include "screen/video_lib.h"
#include "shared.h"

namespace kv {

std::string ContactLine;

namespace {

void Line(int row, const std::string& text) {
  Locate(row, 1);
  PrintAttr(text, attr::kGrey);
}

}  // namespace

void EndQuietly() {
  pc::ClearScreen(attr::kGrey);
  throw ProgramExit{0, false};
}

void ExitBanner() {
  pc::ClearScreen(attr::kGrey);
  Line(1, TitleLine);
  Line(2, std::string(42, '~'));
  Line(3, pc::Cp866OfUtf8("Отзывы и предложения направляйте по адресу:"));
  Line(4, "   " + ContactLine);
  throw ProgramExit{0, true};
}

void FaultReport(int number, const std::string& where) {
  pc::ShowCursor(false);
  pc::ClearScreen(attr::kGrey);
  // No blank is added between the two, so where must bring its own.
  Line(1, "Error # " + std::to_string(number) + where);
  Line(3, pc::Cp866OfUtf8("Пожалуйста, сообщите об этой ошибке автору:"));
  Line(4, "  " + ContactLine);
  throw ProgramExit{0, true};
}

}  // namespace kv
