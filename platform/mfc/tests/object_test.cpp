// Run-time classes, dynamic creation, exceptions and their macros.
#include <afx.h>
#include <gtest/gtest.h>

#include "afx_test_util.h"

// The three classes use the three levels of run-time support: this one has only a name and a base,
// CSquare can also be created by name, and CVersioned can also be read from an archive.
class CShape : public CObject {
  DECLARE_DYNAMIC(CShape)
};
IMPLEMENT_DYNAMIC(CShape, CObject)

class CSquare : public CShape {
  DECLARE_DYNCREATE(CSquare)
 public:
  // The value 4 is set by construction, so finding it in a created object shows that the
  // constructor really ran.
  int side = 4;
};
IMPLEMENT_DYNCREATE(CSquare, CShape)

class CVersioned : public CObject {
  DECLARE_SERIAL(CVersioned)
 public:
  UINT loadedSchema = 0;
  void Serialize(CArchive& ar) override {
    // The schema is asked for while the object is being loaded, when the archive knows the number
    // stored with the record.
    if (ar.IsLoading()) loadedSchema = ar.GetObjectSchema();
  }
};
// Without the VERSIONABLE_SCHEMA flag, a record whose schema differs from 2 would be refused
// before Serialize could adapt to it.
IMPLEMENT_SERIAL(CVersioned, CObject, VERSIONABLE_SCHEMA | 2)

namespace {

TEST(RuntimeClass, KindsNamesAndCreation) {
  CSquare sq;
  EXPECT_TRUE(sq.IsKindOf(RUNTIME_CLASS(CSquare)));
  EXPECT_TRUE(sq.IsKindOf(RUNTIME_CLASS(CShape)));
  EXPECT_TRUE(sq.IsKindOf(RUNTIME_CLASS(CObject)));
  EXPECT_FALSE(sq.IsKindOf(RUNTIME_CLASS(CFile)));
  EXPECT_STREQ(sq.GetRuntimeClass()->m_lpszClassName, "CSquare");
  EXPECT_EQ(sq.GetRuntimeClass()->m_nObjectSize, (int)sizeof(CSquare));
  EXPECT_EQ(sq.GetRuntimeClass()->m_wSchema, 0xFFFFu);  // creatable, not serial
  EXPECT_FALSE(sq.IsSerializable());

  CObject* made = RUNTIME_CLASS(CSquare)->CreateObject();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(DYNAMIC_DOWNCAST(CSquare, made)->side, 4);
  EXPECT_EQ(DYNAMIC_DOWNCAST(CFile, made), nullptr);
  delete made;
  EXPECT_EQ(RUNTIME_CLASS(CShape)->CreateObject(), nullptr);  // not creatable

  EXPECT_EQ(CRuntimeClass::FromName("CSquare"), RUNTIME_CLASS(CSquare));
  EXPECT_EQ(CRuntimeClass::FromName("CStringArray"), RUNTIME_CLASS(CStringArray));
  // The lookup by name is case-sensitive.
  EXPECT_EQ(CRuntimeClass::FromName("csquare"), nullptr);
  CObject* byName = CRuntimeClass::CreateObject("CSquare");
  EXPECT_TRUE(byName && byName->IsKindOf(RUNTIME_CLASS(CSquare)));
  delete byName;
}

TEST(RuntimeClass, AnotherModulesCopyOfAClassIsTheSameClass) {
  // The record a library's own copy of CShape would carry.
  CRuntimeClass copy = *RUNTIME_CLASS(CShape);
  // Records match by content and not only by address, and both name and size count: changing
  // either one is enough to make it a different class. CSquare reaches the match through its base.
  CRuntimeClass otherSize = copy, otherName = copy;
  otherSize.m_nObjectSize += 8;
  otherName.m_lpszClassName = "CCircle";
  CSquare sq;
  EXPECT_TRUE(sq.IsKindOf(&copy));
  EXPECT_FALSE(sq.IsKindOf(&otherSize));
  EXPECT_FALSE(sq.IsKindOf(&otherName));
  CShape shape;
  EXPECT_FALSE(shape.IsKindOf(RUNTIME_CLASS(CSquare)));
}

TEST(RuntimeClass, VersionableSchemaReadsOlderRecords) {
  // A record written with schema 1; the class is at schema 2 and versionable.
  const char image[] =
      "\xFF\xFF\x01\x00\x0A\x00"
      "CVersioned";
  CMemFile mem;
  // One less than the array size, to leave out the zero that ends the literal.
  mem.Write(image, sizeof(image) - 1);
  // Writing left the position at the end, where the archive would find nothing to read.
  mem.SeekToBegin();
  CArchive ar(&mem, CArchive::load);
  CObject* p = ar.ReadObject(RUNTIME_CLASS(CVersioned));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(static_cast<CVersioned*>(p)->loadedSchema, 1u);
  delete p;
}

TEST(Exceptions, MacrosDeleteWhatTheyCatch) {
  int caught = 0;
  TRY { AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL, "x.dat"); }
  CATCH(CFileException, e) {
    // The cause is copied out because the macros delete the exception when the block ends.
    caught = e->m_cause;
    char msg[128];
    EXPECT_TRUE(e->GetErrorMessage(msg, sizeof(msg)));
    EXPECT_NE(strstr(msg, "x.dat"), nullptr);
  }
  END_CATCH
  EXPECT_EQ(caught, CFileException::diskFull);

  // THROW_LAST hands the exception on; the outer handler owns it then.
  CException* outer = nullptr;
  try {
    TRY { AfxThrowArchiveException(CArchiveException::endOfFile); }
    CATCH_ALL(e) { THROW_LAST(); }
    END_CATCH_ALL
  } catch (CException* e) {
    outer = e;
  }
  ASSERT_NE(outer, nullptr);
  EXPECT_TRUE(outer->IsKindOf(RUNTIME_CLASS(CArchiveException)));
  outer->Delete();

  // A message truncated to the buffer, ending in a zero.
  CFileException fe(CFileException::fileNotFound, 2, "a-long-file-name.dat");
  // Seven characters of the message and the terminating zero.
  char small[8];
  fe.GetErrorMessage(small, sizeof(small));
  EXPECT_EQ(strlen(small), 7u);
  EXPECT_EQ(CFileException::OsErrorToException(ERROR_SHARING_VIOLATION), CFileException::sharingViolation);
  // An unmapped system error falls back to the generic cause.
  EXPECT_EQ(CFileException::OsErrorToException(12345), CFileException::genericException);
}

TEST(Exceptions, ResourceExceptionIsASimpleException) {
  CException* caught = nullptr;
  try {
    AfxThrowResourceException();
  } catch (CException* e) {
    // Kept beyond the handler, so this test has to call Delete itself.
    caught = e;
  }
  ASSERT_NE(caught, nullptr);
  EXPECT_TRUE(caught->IsKindOf(RUNTIME_CLASS(CResourceException)));
  EXPECT_TRUE(caught->IsKindOf(RUNTIME_CLASS(CSimpleException)));
  char msg[128];
  EXPECT_TRUE(caught->GetErrorMessage(msg, sizeof(msg)));
  EXPECT_STREQ(msg, "A required resource was unavailable.");
  caught->Delete();
}

// Stands in for the application's string table: it knows only id 101 and returns FALSE for others.
BOOL TestStrings(UINT id, CString& s) {
  if (id != 101) return FALSE;
  s = "资源";
  return TRUE;
}

TEST(Strings, ResourceIdsLoadThroughTheInstalledLoader) {
  CString none;
  EXPECT_FALSE(none.LoadString(101));  // no loader yet
  AfxSetLoadStringProc(TestStrings);
  CString s;
  EXPECT_TRUE(s.LoadString(101));
  EXPECT_EQ(s, "资源");
  // The pointer carries a resource id and not an address, so the constructor has to recognise it
  // before reading any text through it.
  CString fromId((LPCSTR)(uintptr_t)101);
  EXPECT_EQ(fromId, "资源");
  // The loader refuses 102, and the assignment must then clear the old text instead of keeping it.
  fromId = (LPCSTR)(uintptr_t)102;
  EXPECT_TRUE(fromId.IsEmpty());
  // The loader is global state; resetting it lets later tests, or a repeat of this one, start with
  // none installed.
  AfxSetLoadStringProc(nullptr);
}

}  // namespace
