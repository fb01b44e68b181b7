// CArchive: fixed byte images of the stored form, round trips, object tags
// and the errors of short or damaged archives.
#include <afx.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "afx_test_util.h"

// Test classes live outside the anonymous namespace: the archive finds
// them by name.

class CLink : public CObject {
  DECLARE_SERIAL(CLink)
 public:
  int value = 0;
  CLink* next = nullptr;
  // The link is stored through the archive's object tags, so a target already written becomes a
  // reference and a cycle of links comes to an end. Loading takes the pointer as a plain CObject*
  // and casts it without a check, so the nested object has to be a CLink.
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar << value << next;
    } else {
      CObject* p;
      ar >> value >> p;
      next = static_cast<CLink*>(p);
    }
  }
};
// The schema number 1 and the class name are part of the stored bytes, so changing either breaks
// the fixed images in the tests below.
IMPLEMENT_SERIAL(CLink, CObject, 1)

class COther : public CObject {
  DECLARE_SERIAL(COther)
};
// Schema 3 matches the 03 00 in the "class of another kind" image, so that case gets past the
// schema check and fails on the kind of class.
IMPLEMENT_SERIAL(COther, CObject, 3)

// Creatable but not serializable: its record carries no class tag.
class CPlain : public CObject {
  DECLARE_DYNCREATE(CPlain)
};
IMPLEMENT_DYNCREATE(CPlain, CObject)

// Loads a child and then gives up, as a damaged record would.
class CFailingPair : public CObject {
  DECLARE_SERIAL(CFailingPair)
 public:
  CObject* child = nullptr;
  // The pair owns its child, whether the child was assigned by a test or loaded. A pair whose load
  // throws after the child was read still frees it when it is deleted.
  ~CFailingPair() override { delete child; }
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar << child;
    } else {
      // The child is read completely before the throw, which leaves the archive exactly at the
      // next tag. CTolerant depends on that to go on reading after the failure.
      ar >> child;
      AfxThrowArchiveException(CArchiveException::genericException);
    }
  }
};
IMPLEMENT_SERIAL(CFailingPair, CObject, 1)

// Stores one object twice; loading, it survives the first one failing and
// reads the second, a reference to the first.
class CTolerant : public CObject {
  DECLARE_SERIAL(CTolerant)
 public:
  CObject* first = nullptr;
  // The non-null start value is a marker that is never dereferenced. Finding null here after a
  // load proves that the archive wrote the pointer.
  CObject* again = reinterpret_cast<CObject*>(1);
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      // The first insertion writes the whole object, the second only a reference to its index.
      ar << first << first;
    } else {
      try {
        ar >> first;
      } catch (CException* e) {
        // Framework exceptions are thrown as pointers, so the handler that swallows one has to
        // delete it.
        e->Delete();
      }
      ar >> again;
    }
  }
};
IMPLEMENT_SERIAL(CTolerant, CObject, 1)

namespace {

using afxtest::Hex;
using afxtest::ThrownCause;

// Runs store on a storing archive over memory and returns the bytes.
std::string Store(const std::function<void(CArchive&)>& store) {
  CMemFile mem;
  {
    CArchive ar(&mem, CArchive::store);
    store(ar);
    // Close pushes the archive's buffer into mem. The length taken afterwards would otherwise miss
    // whatever was still buffered.
    ar.Close();
  }
  std::string out((size_t)mem.GetLength(), '\0');
  // Writing left the position at the end of the data, and Read starts from the current position.
  mem.SeekToBegin();
  mem.Read(&out[0], (UINT)out.size());
  return out;
}

// Runs load on a loading archive over a copy of bytes.
void Load(const std::string& bytes, const std::function<void(CArchive&)>& load) {
  CMemFile mem;
  mem.Write(bytes.data(), (UINT)bytes.size());
  mem.SeekToBegin();
  // The archive is declared after mem and so is destroyed first, while its file still exists. An
  // exception raised by load passes through to the caller, which is how the error tests see it.
  CArchive ar(&mem, CArchive::load);
  load(ar);
}

// Taking int lets a list mix values such as 0xFF with characters and needs no casts, as a braced
// list of char would. Zero bytes are kept, because the string is built byte by byte and not from a
// terminated literal.
std::string B(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += (char)b;
  return s;
}

// Lengths up to 254 take one byte. From 255 an FF byte announces a WORD, and from 65534 the WORD
// FFFF announces a DWORD. For example, 70000 is 0x11170 and is stored as FF, FF FF, 70 11 01 00.
// The cases sit on both sides of each switch.
TEST(ArchiveStrings, LengthPrefixesAtEveryBoundary) {
  struct Case {
    int length;
    std::string prefix;
  };
  const Case cases[] = {
      {0, B({0x00})},
      {1, B({0x01})},
      {254, B({0xFE})},
      {255, B({0xFF, 0xFF, 0x00})},
      {256, B({0xFF, 0x00, 0x01})},
      {65533, B({0xFF, 0xFD, 0xFF})},
      // 0xFFFE as a WORD would be the UTF-16 marker: the long form follows.
      {65534, B({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
      {65535, B({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00})},
      {70000, B({0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00})},
  };
  for (const auto& c : cases) {
    std::string text((size_t)c.length, 'x');
    // The last two bytes become one double-byte character, so the prefix has to count bytes and
    // not characters. Lengths 0 and 1 have no room for it and stay as they are.
    if (c.length >= 2) text[c.length - 2] = '\xBD', text[c.length - 1] = '\xF0';  // ends in 金
    CString s(text.data(), c.length);
    std::string bytes = Store([&](CArchive& ar) { ar << s; });
    // A wrong size ends the test here, before substr can be asked to start past the end.
    ASSERT_EQ(bytes.size(), c.prefix.size() + (size_t)c.length) << c.length;
    EXPECT_EQ(Hex(bytes.substr(0, c.prefix.size())), Hex(c.prefix)) << c.length;
    EXPECT_EQ(bytes.substr(c.prefix.size()), text) << c.length;
    // The old content makes the zero-length case meaningful: loading an empty string has to
    // replace it.
    CString back("not empty");
    Load(bytes, [&](CArchive& ar) { ar >> back; });
    EXPECT_EQ(back.GetLength(), c.length);
    EXPECT_TRUE(std::string(back.GetString(), back.GetLength()) == text) << c.length;
  }
}

// The bytes FF FE FF mark a UTF-16 string, and a second length prefix follows that counts
// characters. In the long case FF 2C 01 is 300 (0x012C), followed by 600 bytes of little-endian
// text. D1 91 is the unit 0x91D1, which becomes two GBK bytes. The expected literals match only if
// string literals are compiled to GBK.
TEST(ArchiveStrings, WideStringsLoadAsGbk) {
  struct Case {
    const char* name;
    std::string image;
    std::string expected;
  };
  std::string longWide = B({0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01});  // 300 characters
  for (int i = 0; i < 300; ++i) longWide += B({0xD1, 0x91});       // 金
  std::string longGbk;
  for (int i = 0; i < 300; ++i) longGbk += "金";
  const Case cases[] = {
      {"short", B({0xFF, 0xFE, 0xFF, 0x02, 0x41, 0x00, 0xD1, 0x91}), "A金"},
      {"empty", B({0xFF, 0xFE, 0xFF, 0x00}), ""},
      {"word length", longWide, longGbk},
  };
  for (const auto& c : cases) {
    CString s;
    Load(c.image, [&](CArchive& ar) { ar >> s; });
    EXPECT_EQ(std::string(s.GetString(), s.GetLength()), c.expected) << c.name;
  }
}

// Values lie back to back with no padding or type marks: 1+2+4+4+4+2+8+4+8+1+1 = 39 bytes. LONG
// has to stay four bytes wide even where the compiler's own long has eight, or everything after it
// would shift.
TEST(ArchiveNumbers, LittleEndianWithWindowsWidths) {
  std::string bytes = Store([](CArchive& ar) {
    ar << (BYTE)0x12 << (WORD)0x3456 << (DWORD)0x789ABCDE << (int)-2 << (LONG)-3 << (short)-4 << 1.5 << 2.5f
       << (LONGLONG)-1 << true << 'c';
  });
  EXPECT_EQ(Hex(bytes),
            "12 56 34 DE BC 9A 78 FE FF FF FF FD FF FF FF FC FF 00 00 00 00 00 00 F8 3F 00 00 20 40 "
            "FF FF FF FF FF FF FF FF 01 63");
  Load(bytes, [](CArchive& ar) {
    BYTE b;
    WORD w;
    DWORD d;
    int i;
    LONG l;
    short sh;
    double db;
    float f;
    LONGLONG ll;
    bool bo;
    char ch;
    // The stream does not say which types it holds, so the extraction has to repeat the order and
    // the types of the insertion.
    ar >> b >> w >> d >> i >> l >> sh >> db >> f >> ll >> bo >> ch;
    EXPECT_EQ(b, 0x12);
    EXPECT_EQ(w, 0x3456);
    EXPECT_EQ(d, 0x789ABCDEu);
    EXPECT_EQ(i, -2);
    EXPECT_EQ(l, -3);
    EXPECT_EQ(sh, -4);
    EXPECT_EQ(db, 1.5);
    EXPECT_EQ(f, 2.5f);
    EXPECT_EQ(ll, -1);
    EXPECT_TRUE(bo);
    EXPECT_EQ(ch, 'c');
  });
}

TEST(ArchiveStrings, CStringsStoreAsStrings) {
  char buf[] = "金价";
  // A pointer also converts to bool, which would be stored as a single 01. The test pins that
  // const and non-const character pointers are stored as strings instead, and that a null pointer
  // is stored as an empty one, the final 00.
  std::string bytes = Store([&](CArchive& ar) { ar << "abc" << buf << (LPCSTR) nullptr; });
  EXPECT_EQ(Hex(bytes), "03 61 62 63 04 BD F0 BC DB 00");
}

// Here only the WORD FFFF is an escape, so 0xFFFE still fits the short form, unlike a string
// length. 0x12345 becomes FF FF and then the DWORD 45 23 01 00.
TEST(ArchiveNumbers, CountsUseWordThenDword) {
  struct Case {
    DWORD_PTR count;
    const char* hex;
  };
  const Case cases[] = {
      {0, "00 00"},
      {0xFFFE, "FE FF"},
      {0xFFFF, "FF FF FF FF 00 00"},
      {0x12345, "FF FF 45 23 01 00"},
  };
  for (const auto& c : cases) {
    std::string bytes = Store([&](CArchive& ar) { ar.WriteCount(c.count); });
    EXPECT_EQ(Hex(bytes), c.hex);
    DWORD_PTR back = 0;
    Load(bytes, [&](CArchive& ar) { back = ar.ReadCount(); });
    EXPECT_EQ(back, c.count);
  }
}

// Classes and objects share one numbering from 1, and 0 stands for null. FF FF introduces a new
// class, a tag with the high bit set (01 80 is 0x8001) refers to a known class, and any other
// small tag refers to an object.
TEST(ArchiveObjects, TagsForNewClassesClassReferencesAndObjectReferences) {
  CLink a, b;
  a.value = 5;
  a.next = &b;
  b.value = 7;
  b.next = &a;  // a cycle: the second visit of a is a back-reference
  std::string bytes = Store([&](CArchive& ar) {
    ar << &a;
    ar << (CObject*)nullptr;
  });
  EXPECT_EQ(Hex(bytes),
            "FF FF 01 00 05 00 43 4C 69 6E 6B "  // new class, schema 1, "CLink" (index 1)
            "05 00 00 00 "                       // a (index 2): value
            "01 80 07 00 00 00 "                 // b: class 1 again, value
            "02 00 "                             // b.next: object 2
            "00 00");                            // NULL

  CObject* p1 = nullptr;
  // Starting from a non-null value shows that the stored null really reaches the variable.
  CObject* p2 = reinterpret_cast<CObject*>(1);
  Load(bytes, [&](CArchive& ar) { ar >> p1 >> p2; });
  ASSERT_NE(p1, nullptr);
  EXPECT_EQ(p2, nullptr);
  ASSERT_TRUE(p1->IsKindOf(RUNTIME_CLASS(CLink)));
  CLink* la = static_cast<CLink*>(p1);
  ASSERT_NE(la->next, nullptr);
  EXPECT_EQ(la->value, 5);
  EXPECT_EQ(la->next->value, 7);
  EXPECT_EQ(la->next->next, la);
  // The second link goes first, because it can only be reached through la. CLink has no destructor
  // that follows next, so the cycle is not deleted twice.
  delete la->next;
  delete la;
}

TEST(ArchiveObjects, IndexesFrom0x7FFFUseTheLongForm) {
  const int n = 0x7FFF;  // with the class at index 1, the last object gets 0x7FFF
  // The vector gets its full size at once and never grows. The archive recognises an object by its
  // address, so the elements must not move between insertions.
  std::vector<CLink> links(n);
  std::string bytes = Store([&](CArchive& ar) {
    // The class takes index 1 and links[i] takes i + 2, so the links run from index 2 to 0x8000.
    for (auto& l : links) ar << &l;
    ar << &links[n - 1];  // index 0x8000
    ar << &links[n - 2];  // index 0x7FFF
    ar << &links[n - 3];  // index 0x7FFE
    ar << &links[0];      // index 2
  });
  // The WORD 7FFF announces a DWORD index, so 0x7FFF itself has to use the long form too. The four
  // references take 6 + 6 + 2 + 2 = 16 bytes.
  EXPECT_EQ(Hex(bytes.substr(bytes.size() - 16)), "FF 7F 00 80 00 00 FF 7F FF 7F 00 00 FE 7F 02 00");
  std::vector<CObject*> loaded;
  Load(bytes, [&](CArchive& ar) {
    for (int i = 0; i < n + 4; ++i) loaded.push_back(ar.ReadObject(RUNTIME_CLASS(CLink)));
  });
  EXPECT_EQ(loaded[n], loaded[n - 1]);
  EXPECT_EQ(loaded[n + 1], loaded[n - 2]);
  EXPECT_EQ(loaded[n + 2], loaded[n - 3]);
  EXPECT_EQ(loaded[n + 3], loaded[0]);
  // The last four entries repeat pointers from the first n, so only the first n are deleted.
  for (int i = 0; i < n; ++i) delete loaded[i];
}

// A null requested class accepts any class. Each image is built to fail for one reason: "wrong
// schema" carries the six bytes CLink would read, so it cannot fail as a short read, and "no
// serial schema" holds just a null tag, so the refusal has to come from the requested class.
TEST(ArchiveObjects, BadStreamsRaiseTheRightCause) {
  struct Case {
    const char* name;
    std::string image;
    const CRuntimeClass* requested;
    int cause;
  };
  const Case cases[] = {
      {"unknown class", B({0xFF, 0xFF, 0x01, 0x00, 0x03, 0x00, 'X', 'y', 'z'}), nullptr, CArchiveException::badClass},
      {"wrong schema", B({0xFF, 0xFF, 0x02, 0x00, 0x05, 0x00, 'C', 'L', 'i', 'n', 'k', 0, 0, 0, 0, 0, 0}), nullptr,
       CArchiveException::badSchema},
      {"class of another kind", B({0xFF, 0xFF, 0x03, 0x00, 0x06, 0x00, 'C', 'O', 't', 'h', 'e', 'r'}),
       RUNTIME_CLASS(CLink), CArchiveException::badClass},
      {"reference to nothing", B({0x05, 0x00}), nullptr, CArchiveException::badIndex},
      {"class reference to nothing", B({0x03, 0x80}), nullptr, CArchiveException::badIndex},
      {"class name cut short", B({0xFF, 0xFF, 0x01, 0x00, 0x05, 0x00, 'C', 'L'}), nullptr,
       CArchiveException::endOfFile},
      {"no serial schema", B({0x00, 0x00}), RUNTIME_CLASS(CPlain), CArchiveException::badClass},
  };
  for (const auto& c : cases) {
    int cause = ThrownCause<CArchiveException>([&] {
      Load(c.image, [&](CArchive& ar) {
        CObject* p = ar.ReadObject(c.requested);
        delete p;
      });
    });
    EXPECT_EQ(cause, c.cause) << c.name;
  }
  // Storing an object whose class has no serial schema is refused as well.
  CPlain plain;
  EXPECT_EQ(ThrownCause<CArchiveException>([&] { Store([&](CArchive& ar) { ar << &plain; }); }),
            CArchiveException::badClass);
}

// The outer class and object take indexes 1 and 2, the pair's class and object 3 and 4, so the
// second insertion of the pair is the tag 04 00. On loading, that index was handed out before the
// pair failed, and it has to yield null afterwards.
TEST(ArchiveObjects, AReferenceToAnObjectThatFailedToLoadFindsNothing) {
  CFailingPair pair;
  pair.child = new CLink;
  CTolerant outer;
  outer.first = &pair;
  const std::string image = Store([&](CArchive& ar) { ar << &outer; });
  outer.first = nullptr;
  Load(image, [&](CArchive& ar) {
    CObject* loaded = ar.ReadObject(RUNTIME_CLASS(CTolerant));
    ASSERT_NE(loaded, nullptr);
    CTolerant* tolerant = static_cast<CTolerant*>(loaded);
    EXPECT_EQ(tolerant->first, nullptr);
    EXPECT_EQ(tolerant->again, nullptr);  // not the freed pair
    delete loaded;
  });
}

TEST(ArchiveCollections, ACountLargerThanTheDataIsRefusedBeforeAnythingIsSetAside) {
  // 25 bytes that claim two thousand million elements.
  std::string image = B({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F});
  // The count is 0x7FFFFFFF, while these 19 bytes hold only four whole DWORDs. A failed allocation
  // would raise a different exception class and show up as kOtherException.
  image += std::string(19, '\x01');
  CArray<DWORD, DWORD> numbers;
  EXPECT_EQ(ThrownCause<CArchiveException>([&] { Load(image, [&](CArchive& ar) { numbers.Serialize(ar); }); }),
            CArchiveException::endOfFile);
  EXPECT_EQ(numbers.GetSize(), 0);
}

// ---------------------------------------------------------------- errors

TEST(ArchiveErrors, ShortReadsRaiseEndOfFile) {
  struct Case {
    const char* name;
    std::string image;
    std::function<void(CArchive&)> read;
  };
  const Case cases[] = {
      {"dword from two bytes", B({1, 2}),
       [](CArchive& ar) {
         DWORD d;
         ar >> d;
       }},
      {"byte from nothing", "",
       [](CArchive& ar) {
         BYTE b;
         ar >> b;
       }},
      {"string body cut", B({0x0A, 'a', 'b', 'c'}),
       [](CArchive& ar) {
         CString s;
         ar >> s;
       }},
      {"string prefix cut", B({0xFF, 0x10}),
       [](CArchive& ar) {
         CString s;
         ar >> s;
       }},
      // A damaged length asks for 4 GB: the read ends at the data's end.
      {"huge length", B({0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0xFF, 'a'}),
       [](CArchive& ar) {
         CString s;
         ar >> s;
       }},
      {"huge wide length",
       B({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a',
          0}),
       [](CArchive& ar) {
         CString s;
         ar >> s;
       }},
      {"wide string cut", B({0xFF, 0xFE, 0xFF, 0x02, 0x41, 0x00}),
       [](CArchive& ar) {
         // Two characters are promised, but only the one unit 41 00 follows.
         CString s;
         ar >> s;
       }},
      {"count cut", B({0xFF, 0xFF, 0x01}), [](CArchive& ar) { ar.ReadCount(); }},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ThrownCause<CArchiveException>([&] { Load(c.image, c.read); }), CArchiveException::endOfFile) << c.name;
}

// The direction is fixed when the archive is constructed. Inserting into a loading archive reports
// readOnly, and extracting from a storing one reports writeOnly.
TEST(ArchiveErrors, WrongDirectionIsRefused) {
  CMemFile mem;
  CArchive loading(&mem, CArchive::load);
  EXPECT_EQ(ThrownCause<CArchiveException>([&] { loading << (DWORD)1; }), CArchiveException::readOnly);
  CMemFile mem2;
  CArchive storing(&mem2, CArchive::store);
  EXPECT_EQ(ThrownCause<CArchiveException>([&] {
              DWORD d;
              storing >> d;
            }),
            CArchiveException::writeOnly);
}

// ---------------------------------------------------------------- files

class ArchiveFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/mfc_archive_XXXXXX";
    // mkdtemp writes the generated name over the X characters, so the template has to be a
    // writable array.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    path_ = dir_ + "/data.bin";
  }
  void TearDown() override {
    // rmdir removes only an empty directory, so the file goes first. A test that creates other
    // files there has to remove them itself.
    remove(path_.c_str());
    rmdir(dir_.c_str());
  }
  std::string dir_, path_;
};

// Writers store a header with a count of 0, the records, then seek back and
// write the real count over it.
TEST_F(ArchiveFile, HeaderCountRewrittenAfterTheRecords) {
  {
    CFile f(path_.c_str(), CFile::modeCreate | CFile::modeReadWrite);
    CArchive ar(&f, CArchive::store);
    // The zero holds the place of the count. It is an int like the later 3000, so the rewrite
    // covers exactly these four bytes and the version after them stays intact.
    ar << (int)0 << (int)100001001 << CString("HowAreYou!");
    for (int i = 0; i < 3000; ++i) ar << CString("金") << (WORD)i;  // more than one buffer
    // Without this flush, records still in the buffer would be written after the seek, over the
    // start of the file.
    ar.Flush();
    f.SeekToBegin();
    CArchive ar2(&f, CArchive::store);
    ar2 << (int)3000;
    ar2.Close();
    // Everything in ar was flushed before the seek, so it has nothing left to write when it is
    // ended here.
    ar.Abort();
  }
  CFile f(path_.c_str(), CFile::modeRead);
  CArchive ar(&f, CArchive::load);
  int count, version;
  CString marker;
  ar >> count >> version >> marker;
  EXPECT_EQ(count, 3000);
  EXPECT_EQ(version, 100001001);
  EXPECT_EQ(marker, "HowAreYou!");
  for (int i = 0; i < count; ++i) {
    CString s;
    WORD w;
    ar >> s >> w;
    ASSERT_EQ(s, "金");
    ASSERT_EQ(w, i);
  }
  BYTE extra;
  // The header takes 4 + 4 + 11 bytes and each record 3 + 2, 15019 bytes in all. Failing on one
  // more byte shows that the rewrite left nothing behind the last record.
  EXPECT_EQ(ThrownCause<CArchiveException>([&] { ar >> extra; }), CArchiveException::endOfFile);
}

// After a loading archive is flushed, the file continues where the archive
// stopped reading.
TEST_F(ArchiveFile, FlushOfALoadingArchivePositionsTheFile) {
  {
    CFile f(path_.c_str(), CFile::modeCreate | CFile::modeWrite);
    const char data[] = "\x05\x00\x00\x00tail";
    // Eight bytes leave out the literal's terminating zero. The text after \x00 must not begin
    // with a hex digit, which would become part of the escape.
    f.Write(data, 8);
  }
  CFile f(path_.c_str(), CFile::modeRead);
  CArchive ar(&f, CArchive::load);
  DWORD d;
  ar >> d;
  // The archive reads ahead into its buffer, so the file may already stand at its end. Flush moves
  // it back over the unread bytes, to position 4.
  ar.Flush();
  EXPECT_EQ(d, 5u);
  EXPECT_EQ(f.GetPosition(), 4u);
  char tail[4];
  EXPECT_EQ(f.Read(tail, 4), 4u);
  EXPECT_EQ(std::string(tail, 4), "tail");
}

TEST(ArchiveCollections, StringArrayAndMapRoundTrip) {
  CStringArray arr;
  arr.Add("甲");
  arr.Add("");
  // At 300 characters this string needs the FF-plus-WORD length, so the round trip covers both the
  // short and the longer prefix.
  arr.Add(CString('x', 300));
  CMapStringToString map;
  map["k1"] = "v1";
  map["键"] = "值";
  std::string bytes = Store([&](CArchive& ar) {
    arr.Serialize(ar);
    map.Serialize(ar);
  });
  EXPECT_EQ(Hex(bytes.substr(0, 6)), "03 00 02 BC D7 00");  // count 3, "甲", ""
  CStringArray arr2;
  CMapStringToString map2;
  Load(bytes, [&](CArchive& ar) {
    arr2.Serialize(ar);
    map2.Serialize(ar);
  });
  ASSERT_EQ(arr2.GetSize(), 3);
  EXPECT_EQ(arr2[0], "甲");
  EXPECT_EQ(arr2[1], "");
  EXPECT_EQ(arr2[2].GetLength(), 300);
  CString v;
  EXPECT_TRUE(map2.Lookup("键", v));
  EXPECT_EQ(v, "值");
  EXPECT_EQ(map2.GetCount(), 2);
}

TEST(ArchiveTimes, StoredWidths) {
  COleDateTime d(2024, 2, 29, 12, 0, 0);
  // COleDateTime is stored as a four-byte status, 0 for a valid date, and an eight-byte double.
  // CTime is stored as eight bytes of seconds.
  std::string bytes = Store([&](CArchive& ar) { ar << d << CTime((__time64_t)86400); });
  ASSERT_EQ(bytes.size(), 4u + 8u + 8u);
  EXPECT_EQ(Hex(bytes.substr(0, 4)), "00 00 00 00");
  COleDateTime d2;
  CTime t2;
  Load(bytes, [&](CArchive& ar) { ar >> d2 >> t2; });
  EXPECT_EQ(d2, d);
  EXPECT_EQ(t2.GetTime(), 86400);
}

}  // namespace
