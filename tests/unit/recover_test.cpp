// Getting an emergency copy back: which copy is offered, the three answers
// to the question, a copy that cannot be read, and the private folder that
// takes a copy when no other folder can.
#include <sys/stat.h>

#include <cstdlib>

#include "document/document.h"
#include "document_fixture.h"
#include "editor/editor.h"
#include "platform/rescue/emergency.h"
#include "platform/text/cp866.h"
#include "platform/text/encoding.h"
#include "shell/recover.h"

namespace {

using doctest::Get;
using doctest::Put;
using kv::pc::Encoding;
namespace fs = std::filesystem;

constexpr time_t kDocTime = 1700000000;

void SetTime(const std::string& path, time_t when) {
  struct timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

void SetEnv(const char* name, const char* value) {
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

class RecoverTest : public doctest::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    for (const char* name : {"HOME", "TMPDIR"}) {
      const char* v = std::getenv(name);
      saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
    }
    fs::create_directories(Path("docs"));
    fs::create_directories(Path("home"));
    fs::create_directories(Path("tmp"));
    setenv("HOME", Path("home").c_str(), 1);
    setenv("TMPDIR", Path("tmp").c_str(), 1);
    doc_ = Path("docs/mail.cfg");
    Put(doc_, "file\r\n");
    SetTime(doc_, kDocTime);
  }
  void TearDown() override {
    SetEnv("HOME", saved_[0] ? saved_[0]->c_str() : nullptr);
    SetEnv("TMPDIR", saved_[1] ? saved_[1]->c_str() : nullptr);
    DocumentTest::TearDown();
  }
  std::string Private() const {
    return Path("tmp/kvedit-" + std::to_string(geteuid()));
  }
  // The name of a copy of doc_ away from its folder: its full path, each
  // "/" as "%", then ".save".
  std::string Away() const { return Away(doc_); }
  static std::string Away(const std::string& doc) {
    std::string name = fs::weakly_canonical(doc).string();
    for (char& c : name)
      if (c == '/') c = '%';
    return name + ".save";
  }
  // A copy with the text "copy" written at when.
  void PutCopy(const std::string& path, time_t when) {
    Put(path, "copy\r\n");
    SetTime(path, when);
  }
  void Key(const char* name) { console_.Press(*kv::pc::KeyOfName(name)); }
  // The text inside the question's frame, row after row with the blanks
  // around each left out: a path broken over rows reads whole.
  std::string BoxText() const {
    std::string text;
    for (int r = 1; r <= 25; ++r) {
      std::string row = Row(r);
      size_t from = row.find('\xba'), to = row.rfind('\xba');  // ║
      if (from == std::string::npos || to <= from) continue;
      row = row.substr(from + 1, to - from - 1);
      row.erase(0, row.find_first_not_of(' '));
      row.erase(row.find_last_not_of(' ') + 1);
      text += row;
    }
    return text;
  }
  // The document as the shell loads it for editing; the first line loaded.
  int Open(kv::EditStart& start, std::string& first) {
    lines_.Clear();
    sections_.Dim(0);
    int r = kv::LoadOrRecoverVC(doc_, lines_, sections_, start);
    first = lines_.UBound() >= 1 ? kv::LineText866(lines_, 1).substr(0, 4) : "";
    return r;
  }

  std::string doc_;
  kv::Document lines_;
  kv::TextArray sections_{45, ""};
  std::vector<std::optional<std::string>> saved_;
};

TEST_F(RecoverTest, TheNewestCopyNewerThanTheDocumentIsOffered) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, time_t>> copies;  // name, time
    std::string offered;                                 // empty: none
  } cases[] = {
      {"none", {}, ""},
      {"newer", {{"docs/mail.cfg.save", kDocTime + 60}}, "docs/mail.cfg.save"},
      {"older", {{"docs/mail.cfg.save", kDocTime - 60}}, ""},
      {"as old", {{"docs/mail.cfg.save", kDocTime}}, ""},
      {"the newest of several",
       {{"docs/mail.cfg.save", kDocTime + 60},
        {"docs/mail.cfg.save.3", kDocTime + 120},
        {"docs/mail.cfg.save.4", kDocTime - 60}},
       "docs/mail.cfg.save.3"},
      {"at home", {{"home/" + Away(), kDocTime + 60}}, "home/" + Away()},
      {"in the private folder",
       {{"tmp/kvedit-" + std::to_string(geteuid()) + "/" + Away(),
         kDocTime + 60}},
       "tmp/kvedit-" + std::to_string(geteuid()) + "/" + Away()},
      {"home newer than beside",
       {{"docs/mail.cfg.save", kDocTime + 60},
        {"home/" + Away() + ".1", kDocTime + 90}},
       "home/" + Away() + ".1"},
      // Copies of earlier versions, named by the file name alone: only the
      // one beside the document is the document's.
      {"an old copy at home",
       {{"home/mail.cfg.save", kDocTime + 60},
        {"tmp/kvedit-" + std::to_string(geteuid()) + "/mail.cfg.save",
         kDocTime + 60}},
       ""},
      {"an old copy beside",
       {{"docs/mail.cfg.save.12", kDocTime + 60},
        {"home/mail.cfg.save.13", kDocTime + 90}},
       "docs/mail.cfg.save.12"},
      {"not a copy's number",
       {{"docs/mail.cfg.save.0", kDocTime + 60},
        {"docs/mail.cfg.save.01", kDocTime + 60},
        {"docs/mail.cfg.save.100", kDocTime + 60},
        {"docs/mail.cfg.saved", kDocTime + 60}},
       ""},
  };
  mkdir(Private().c_str(), 0700);
  for (const auto& c : cases) {
    for (const auto& [name, when] : c.copies) PutCopy(Path(name), when);
    kv::pc::EmergencyCopy found = kv::pc::FindEmergencyCopy(doc_);
    EXPECT_EQ(found.path, c.offered.empty() ? "" : Path(c.offered)) << c.what;
    if (!c.offered.empty()) {
      struct tm local;
      time_t when = 0;
      for (const auto& [name, t] : c.copies)
        if (name == c.offered) when = t;
      char text[32];
      strftime(text, sizeof text, "%Y-%m-%d %H:%M", localtime_r(&when, &local));
      EXPECT_EQ(found.time, text) << c.what;
    }
    for (const auto& [name, when] : c.copies) fs::remove(Path(name));
  }
}

TEST_F(RecoverTest, OnlyTheUsersOwnPlainFilesCount) {
  // A link to a newer file, a folder of that name, and (as root) another
  // user's file are never copies; with the document gone any copy is newer.
  PutCopy(Path("newer"), kDocTime + 60);
  fs::create_symlink(Path("newer"), Path("docs/mail.cfg.save"));
  fs::create_directory(Path("docs/mail.cfg.save.1"));
  EXPECT_EQ(kv::pc::FindEmergencyCopy(doc_).path, "");
  // A private folder that is not 0700 is not looked in.
  mkdir(Private().c_str(), 0755);
  chmod(Private().c_str(), 0755);
  PutCopy(Private() + "/mail.cfg.save", kDocTime + 60);
  EXPECT_EQ(kv::pc::FindEmergencyCopy(doc_).path, "");
  if (geteuid() == 0) {
    PutCopy(Path("home/" + Away()), kDocTime + 60);
    ASSERT_EQ(chown(Path("home/" + Away()).c_str(), doctest::kNobody,
                    doctest::kNobody),
              0);
    EXPECT_EQ(kv::pc::FindEmergencyCopy(doc_).path, "");
    fs::remove(Path("home/" + Away()));
  }
  PutCopy(Path("home/" + Away()), kDocTime - 60);
  fs::remove(doc_);
  EXPECT_EQ(kv::pc::FindEmergencyCopy(doc_).path, Path("home/" + Away()));
}

TEST_F(RecoverTest, TheThreeAnswers) {
  const std::string copy = doc_ + ".save";
  struct Case {
    std::vector<const char*> keys;
    int result;
    std::string first;  // the first line loaded
    bool modified, copyStays;
  } cases[] = {
      {{"Enter"}, -1, "copy", true, true},  // open: removed only after a save
      {{"Right", "Enter"}, -1, "file", false, true},  // ignore
      {{"Esc"}, -1, "file", false, true},
      {{"F10"}, -1, "file", false, true},
      {{"Left", "Enter"}, -1, "file", false, false},  // delete
  };
  for (const auto& c : cases) {
    PutCopy(copy, kDocTime + 60);
    PutCopy(copy + ".1", kDocTime + 30);
    for (const char* k : c.keys) Key(k);
    kv::EditStart start;
    std::string first;
    EXPECT_EQ(Open(start, first), c.result) << c.keys[0];
    EXPECT_EQ(first, c.first) << c.keys[0];
    EXPECT_EQ(start.modified, c.modified) << c.keys[0];
    EXPECT_EQ(start.removeAfterSave.path, c.modified ? copy : "") << c.keys[0];
    EXPECT_EQ(fs::exists(copy), c.copyStays) << c.keys[0];
    EXPECT_TRUE(fs::exists(copy + ".1")) << "only the one offered goes";
    EXPECT_EQ(Get(doc_), "file\r\n");
    fs::remove(copy);
    fs::remove(copy + ".1");
  }
}

// The copy taken back is read in its own encoding when its bytes tell it,
// else in the document's (a copy of little Cyrillic, or none); an encoding
// the user chose wins over both, and the next file is recognised again.
TEST_F(RecoverTest, TheCopysEncodingOrElseTheDocuments) {
  const std::string text = kv::pc::Cp866OfUtf8(
      "; Настройки почты для этого узла: адрес, имя и пароль сервера.\r\n"
      "Сервер = почта.пример.рф ; через него уходят все письма узла\r\n"
      "Пароль = секретный ; его никому не сообщайте, даже администратору\r\n");
  const std::string name = kv::pc::Cp866OfUtf8("Имя = Иван\r\n");
  auto in = [](Encoding e, const std::string& cp866) {
    return kv::pc::Encode(e, cp866);
  };
  const struct {
    const char* what;
    std::optional<std::string> document;  // nullopt: gone
    std::string copy;
    std::optional<Encoding> chosen;
    Encoding read;
  } kCases[] = {
      {"a short KOI8-R copy",
       in(Encoding::kKoi8r, text),
       in(Encoding::kKoi8r, name),
       {},
       Encoding::kKoi8r},
      {"an ASCII copy",
       in(Encoding::kCp1251, text),
       "copy\r\n",
       {},
       Encoding::kCp1251},
      {"a UTF-8 copy",
       in(Encoding::kKoi8r, text),
       in(Encoding::kUtf8, name),
       {},
       Encoding::kUtf8},
      {"a copy told CP1251",
       in(Encoding::kKoi8r, text),
       in(Encoding::kCp1251, text),
       {},
       Encoding::kCp1251},
      {"a copy told code page 866",
       in(Encoding::kKoi8r, text),
       text,
       {},
       Encoding::kCp866},
      {"the document code page 866",
       text,
       in(Encoding::kKoi8r, name),
       {},
       Encoding::kCp866},
      {"the document gone",
       std::nullopt,
       in(Encoding::kKoi8r, name),
       {},
       Encoding::kCp866},
      {"chosen", in(Encoding::kKoi8r, text), in(Encoding::kKoi8r, name),
       Encoding::kCp1251, Encoding::kCp1251},
  };
  const std::string copy = doc_ + ".save";
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    if (c.document)
      Put(doc_, *c.document);
    else
      fs::remove(doc_);
    Put(copy, c.copy);
    SetTime(copy, kDocTime + 60);
    if (c.document) SetTime(doc_, kDocTime);
    lines_.SetReadAs(c.chosen);
    Key("Enter");  // open the copy
    kv::EditStart start;
    std::string first;
    ASSERT_EQ(Open(start, first), -1);
    EXPECT_TRUE(start.modified);
    EXPECT_EQ(lines_.Encoding(), c.read);
    std::string shown;
    kv::pc::DecodeInto(c.read, c.copy.substr(0, c.copy.find('\r')), shown);
    EXPECT_EQ(kv::LineText866(lines_, 1).substr(0, shown.size()), shown);
    EXPECT_EQ(lines_.ReadAs(), c.chosen);
  }
}

TEST_F(RecoverTest, ACopyThatCannotBeReadIsToldThenTheDocumentOpens) {
  const std::string copy = doc_ + ".save";
  PutCopy(copy, kDocTime + 60);
  chmod(copy.c_str(), 0);
  doctest::GiveToNobody(doc_);
  doctest::GiveToNobody(copy);
  int r = doctest::AsNobody([&] {
    Key("Enter");  // open the copy
    kv::EditStart start;
    std::string first;
    try {
      Open(start, first);
    } catch (const kv::ScriptEnd&) {
      // The notice waits for its Ok.
      if (!ScreenHas("Can't read the file") || !ScreenHas("mail.cfg.save"))
        return 1;
    }
    Key("Enter");  // Ok
    Key("Enter");
    if (Open(start, first) != -1) return 2;
    return first == "file" && !start.modified ? 0 : 3;
  });
  EXPECT_EQ(r, 0);
}

TEST_F(RecoverTest, ACopyReplacedAfterItWasFoundIsNotTaken) {
  const std::string copy = doc_ + ".save";
  PutCopy(copy, kDocTime + 60);
  kv::pc::EmergencyCopy found = kv::pc::FindEmergencyCopy(doc_);
  ASSERT_EQ(found.path, copy);
  PutCopy(Path("other"), kDocTime + 60);
  fs::remove(copy);
  fs::create_symlink(Path("other"), copy);
  kv::pc::OpenInput(copy);
  kv::pc::CloseChannel();
  EXPECT_FALSE(kv::pc::TakeEmergencyCopy(found, doc_));
  EXPECT_FALSE(kv::pc::RemoveEmergencyCopy(found));
  EXPECT_TRUE(fs::is_symlink(copy));
  EXPECT_TRUE(fs::exists(Path("other")));
}

TEST_F(RecoverTest, NoWritableFolderButTheTemporaryOnesPrivateOne) {
  // The document's folder gone, no home: the copy goes to TMPDIR's private
  // folder, made 0700 whatever the umask.
  setenv("HOME", Path("no-home").c_str(), 1);
  std::string gone = Path("gone/mail.cfg");
  mode_t mask = umask(0277);  // the folder would be made 0500
  std::string copy = kv::pc::WriteEmergencyCopy(gone, "a\r\n");
  umask(mask);
  EXPECT_EQ(copy, Private() + "/" + Away(gone));
  struct stat st;
  ASSERT_EQ(lstat(Private().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_EQ(Get(copy), "a\r\n");
  // And it is found again for that document.
  EXPECT_EQ(kv::pc::FindEmergencyCopy(gone).path, copy);
  // A folder of that name that is not the user's own 0700 one is refused.
  fs::remove_all(Private());
  struct Case {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"open to others", [&] { mkdir(Private().c_str(), 0755); }},
      {"a link",
       [&] {
         mkdir(Path("elsewhere").c_str(), 0700);
         symlink(Path("elsewhere").c_str(), Private().c_str());
       }},
      {"another user's",
       [&] {
         mkdir(Private().c_str(), 0700);
         if (geteuid() == 0)
           chown(Private().c_str(), doctest::kNobody, doctest::kNobody);
         else
           chmod(Private().c_str(), 0750);
       }},
  };
  for (const auto& c : cases) {
    c.make();
    EXPECT_EQ(kv::pc::WriteEmergencyCopy(gone, "a\r\n"), "") << c.what;
    EXPECT_TRUE(!fs::exists(Path("elsewhere")) ||
                fs::is_empty(Path("elsewhere")))
        << c.what;
    std::error_code ec;
    fs::remove_all(Private(), ec);
    fs::remove_all(Path("elsewhere"), ec);
  }
}

// Two documents of one name: a/korvel.cfg in a folder the user cannot write,
// with a home that takes nothing either, has its copy in the private folder
// under TMPDIR; b/korvel.cfg, the user's own, is never offered it, and the
// question for a names the copy by its full path.
TEST_F(RecoverTest, ACopyAwayFromItsFolderIsOfferedForItsOwnDocumentOnly) {
  for (const char* dir : {"a", "b", "home-locked", "tmp-open"}) {
    fs::create_directories(Path(dir));
    doctest::GiveToNobody(Path(dir));
  }
  Put(Path("a/korvel.cfg"), "a's text\r\n");
  Put(Path("b/korvel.cfg"), "b's text\r\n");
  SetTime(Path("a/korvel.cfg"), kDocTime);
  SetTime(Path("b/korvel.cfg"), kDocTime);
  chmod(Path("a/korvel.cfg").c_str(), 0666);
  doctest::GiveToNobody(Path("b/korvel.cfg"));
  chmod(Path("a").c_str(), 0555);
  chmod(Path("home-locked").c_str(), 0555);
  chmod(Path("tmp-open").c_str(), 0777);
  setenv("HOME", Path("home-locked").c_str(), 1);
  setenv("TMPDIR", Path("tmp-open").c_str(), 1);
  const std::string a = Path("a/korvel.cfg"), b = Path("b/korvel.cfg");
  int r = doctest::AsNobody([&] {
    const std::string copy = kv::pc::WriteEmergencyCopy(a, "edited a\r\n");
    if (copy.find("/tmp-open/kvedit-") == std::string::npos) return 1;
    if (!kv::pc::FindEmergencyCopy(b).path.empty()) return 2;
    if (kv::pc::FindEmergencyCopy(a).path != copy) return 3;
    // b opens as it is: no question.
    doc_ = b;
    kv::EditStart start;
    std::string first;
    if (Open(start, first) != -1 || first != "b's " || start.modified) return 4;
    // a's question shows where the copy is, all of its path.
    doc_ = a;
    try {
      Open(start, first);
      return 5;
    } catch (const kv::ScriptEnd&) {
    }
    return BoxText().find(copy) != std::string::npos ? 0 : 6;
  });
  EXPECT_EQ(r, 0);
  EXPECT_EQ(Get(b), "b's text\r\n");
}

}  // namespace
