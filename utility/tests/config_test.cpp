/*
 * Checks how CConfigImpl parses files, splits lists, hands out child views and behaves under
 * several threads. The file tests write exact bytes into a temporary directory and load them into
 * a fixture object, while the others fill local objects through SetProperty. Both then read back
 * through GetProperty, GetKeys and GetProperties. Much of the checking concerns what survives a
 * call: a load can replace the properties, and a view keeps the contents it was built with.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "test_util.h"
#include "utility/Config.h"

namespace {

using Strings = std::vector<std::string>;

// GoogleTest builds a new fixture for each test, so the directory and the properties never carry
// over from one test to the next.
class ConfigFile : public ::testing::Test {
 protected:
  // Loads the given bytes as a file into cfg.
  int LoadBytes(const std::string& bytes) {
    testutil::WriteFile(dir / "c.cfg", bytes);
    return cfg.Load(dir / "c.cfg");
  }
  std::string Get(const std::string& key) {
    std::string v;
    // EXPECT records a missing key and goes on, so the caller then gets an empty string and may
    // report a second failure.
    EXPECT_EQ(0, cfg.GetProperty(key, v)) << key;
    return v;
  }
  testutil::TempDir dir;
  CConfigImpl cfg;
};

TEST_F(ConfigFile, LineRules) {
  struct Case {
    const char* name;
    std::string file;
    std::string key;  // empty: the key must be missing
    std::string value;
    const char* absent;  // a key that must not exist
  } cases[] = {
      {"value keeps further =", "key=a=b\n", "key", "a=b", nullptr},
      {"blanks around parts", " \t key \t=\t value \t\n", "key", "value", nullptr},
      {"comment line", "#x = 1\ny=2\n", "y", "2", "#x"},
      {"no inline comments", "x = 1 # note\n", "x", "1 # note", nullptr},
      {"later value wins", "k=1\nk=2\n", "k", "2", nullptr},
      {"no = is ignored", "lonely\nk=v\n", "k", "v", "lonely"},
      {"unterminated last line", "a=1\nb=2", "b", "2", nullptr},
      {"CR alone ends lines", "a=1\rb=2\r", "b", "2", nullptr},
      {"empty key is a key", "=v\n", "", "v", nullptr},
      {"GBK bytes", "名称 = 黄金∧白银\r\n", "名称", "黄金∧白银", nullptr},
  };
  for (const Case& c : cases) {
    // Empties the object so that a row can't pass on a key left by the row before it.
    cfg.Clear();
    ASSERT_EQ(0, LoadBytes(c.file)) << c.name;
    std::string v;
    // The lookup must succeed for every row, the empty key included: "=v" stores v under "".
    EXPECT_EQ(0, cfg.GetProperty(c.key, v)) << c.name;
    EXPECT_EQ(c.value, v) << c.name;
    if (c.absent != nullptr) {
      EXPECT_EQ(-1, cfg.GetProperty(c.absent, v)) << c.name;
    }
  }
}

TEST_F(ConfigFile, CrlfLoadsLikeLf) {
  ASSERT_EQ(0, LoadBytes("# 说明\r\na = 1\r\n\r\nb.c = x, y\r\n"));
  // Taken before the second object loads, so the two key lists come from separate parses. The
  // literal list at the end also catches both parses being wrong in the same way.
  Strings crlf = cfg.GetKeys();
  std::string b1 = Get("b.c");
  CConfigImpl other;
  testutil::WriteFile(dir / "lf.cfg", "# 说明\na = 1\n\nb.c = x, y\n");
  ASSERT_EQ(0, other.Load(dir / "lf.cfg"));
  EXPECT_EQ(other.GetKeys(), crlf);
  std::string b2;
  other.GetProperty("b.c", b2);
  EXPECT_EQ(b2, b1);
  EXPECT_EQ(Strings({"a", "b.c"}), crlf);
}

TEST_F(ConfigFile, FileWithoutKeysKeepsProperties) {
  cfg.SetProperty("kept", "1");
  ASSERT_EQ(0, LoadBytes("# only comments\n\n   \n#k=v\nno equals sign\n"));
  EXPECT_EQ("1", Get("kept"));
  ASSERT_EQ(0, LoadBytes("new=2\n"));  // a file with keys replaces them all
  std::string v;
  EXPECT_EQ(-1, cfg.GetProperty("kept", v));
  EXPECT_EQ("2", Get("new"));
}

TEST_F(ConfigFile, MissingFileChangesNothing) {
  cfg.SetProperty("a.b", "1");
  // The view is fetched before the failing load, so the pointer comparison at the end shows that a
  // failed load leaves existing views in place.
  CConfig* child = cfg.GetProperties("a");
  // The failure message goes to standard output. Capturing it lets the test look for both the text
  // and the file name.
  testing::internal::CaptureStdout();
  EXPECT_EQ(-1, cfg.Load(dir / "missing.cfg"));
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(std::string::npos, out.find("打开配置文件失败"));
  EXPECT_NE(std::string::npos, out.find("missing.cfg"));
  EXPECT_EQ("1", Get("a.b"));
  EXPECT_EQ(child, cfg.GetProperties("a"));
}

TEST_F(ConfigFile, LoadClearsChildViewsOnRequest) {
  cfg.SetProperty("d.x", "old");
  CConfig* before = cfg.GetProperties("d");
  ASSERT_EQ(0, LoadBytes("d.x = new\n"));
  // The view has to be fetched again after a load. The test compares its value and not the two
  // pointers, because a new view may be given the freed address.
  CConfig* after = cfg.GetProperties("d");
  std::string v;
  after->GetProperty("x", v);
  EXPECT_EQ("new", v);
  (void)before;  // deleted by the load; must not be used any more
}

// Only an empty piece after the last comma is dropped. So "a,,b" keeps its middle blank, "a,"
// gives one item, and "," gives one empty item.
TEST(Config, ListReads) {
  CConfigImpl cfg;
  cfg.SetProperty("l1", "a, b ,c");
  cfg.SetProperty("l2", "a,");
  cfg.SetProperty("l3", "a,,b");
  cfg.SetProperty("l4", ",");
  cfg.SetProperty("empty", "");
  struct Case {
    const char* key;
    Strings items;
    int result;
  } cases[] = {
      {"l1", {"a", "b", "c"}, 0}, {"l2", {"a"}, 0},    {"l3", {"a", "", "b"}, 0}, {"l4", {""}, 0},
      {"empty", {}, -1},          {"missing", {}, -1},
  };
  for (const Case& c : cases) {
    // The stale entry shows that a failed read also empties the caller's list.
    Strings got{"stale"};
    EXPECT_EQ(c.result, cfg.GetProperty(c.key, got)) << c.key;
    EXPECT_EQ(c.items, got) << c.key;
  }
  Strings got;
  EXPECT_EQ(0, cfg.GetProperty("missing", got, " x , y "));
  EXPECT_EQ(Strings({"x", "y"}), got);
  // A default of blanks alone counts as no default, so the call still fails.
  EXPECT_EQ(-1, cfg.GetProperty("missing", got, " \t "));
  EXPECT_EQ(0, cfg.GetProperty("l2", got, "ignored"));
  EXPECT_EQ(Strings({"a"}), got);

  std::string text;
  EXPECT_EQ(0, cfg.GetProperty("missing", text, "dflt"));
  EXPECT_EQ("dflt", text);
  // A list is stored as one text joined with ", ", which is why reading it as a string gives "a,
  // b".
  cfg.SetProperty("joined", Strings{"a", "b"});
  cfg.GetProperty("joined", text);
  EXPECT_EQ("a, b", text);
}

TEST(Config, ChildViews) {
  CConfigImpl cfg;
  cfg.SetProperty("dev.level", "E_ERROR");
  cfg.SetProperty("devx.level", "E_DEBUG");
  // With the prefix "dev." removed, this key has no name left, and the view is expected to leave
  // it out. "devx.level" stays out because the prefix must end at the dot.
  cfg.SetProperty("dev.", "edge");
  cfg.SetProperty("dev.sub.k", "v");
  EXPECT_EQ(&cfg, cfg.GetProperties(""));
  CConfig* dev = cfg.GetProperties("dev");
  EXPECT_EQ(Strings({"level", "sub.k"}), dev->GetKeys());
  EXPECT_EQ(&cfg, dev->GetCfgParent());
  CConfig* sub = dev->GetProperties("sub");
  EXPECT_EQ(&cfg, sub->GetCfgGlobal());
  EXPECT_EQ(nullptr, cfg.GetCfgParent());

  cfg.SetProperty("dev.new", "1");
  EXPECT_EQ(dev, cfg.GetProperties("dev"));  // a snapshot, kept
  std::string v;
  EXPECT_EQ(-1, dev->GetProperty("new", v));
  // An unknown prefix yields an empty view, not null, so the result can be used directly.
  EXPECT_TRUE(cfg.GetProperties("nothing")->IsEmpty());
}

TEST(Config, SetPropertiesCopiesUnderPrefix) {
  CConfigImpl src, dst;
  src.SetProperty("a", "1");
  src.SetProperty("b", "2");
  dst.SetProperty("old", "x");
  dst.SetProperties("p", &src);
  // The key "old" is gone: SetProperties replaces the whole contents, not just the keys under the
  // prefix.
  EXPECT_EQ(Strings({"p.a", "p.b"}), dst.GetKeys());
  std::string v;
  dst.GetProperty("p.b", v);
  EXPECT_EQ("2", v);  // the source's value, not an empty text
  dst.SetProperties("", &src);
  EXPECT_EQ(Strings({"a", "b"}), dst.GetKeys());
}

TEST(Config, ConcurrentUse) {
  CConfigImpl cfg;
  // Spreads twenty keys over n0 to n3, five in each, so every view the threads ask for has
  // entries.
  for (int i = 0; i < 20; ++i) cfg.SetProperty("n" + std::to_string(i % 4) + ".k" + std::to_string(i), "v");
  std::atomic<int> found{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        CConfig* c = cfg.GetProperties("n" + std::to_string((t + i) % 4));
        if (!c->IsEmpty()) found++;
        // The written keys begin with w and so leave the n groups alone. Reading w0 may come
        // before its first write, so that result isn't checked.
        cfg.SetProperty("w" + std::to_string(t), std::to_string(i));
        std::string v;
        cfg.GetProperty("w0", v);
        cfg.GetKeys();
      }
    });
  }
  for (auto& th : threads) th.join();
  // Four threads make 200 lookups each, and each must find a filled view: 4 * 200 = 800.
  EXPECT_EQ(800, found.load());
}

}  // namespace
