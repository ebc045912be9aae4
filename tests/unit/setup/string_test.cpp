// The framework's wide string: sharing, buffer access, searching, formatting, and what it does
// when memory runs out.
#include <afxwin.h>

#include <string>

#include "machine_test.h"

using FrameworkString = MachineTest;

TEST_F(FrameworkString, CopiesShareTheTextUntilOneIsWritten) {
  CString original(L"C:\\Kits\\Setup.exe");
  CString copy = original;
  EXPECT_EQ(original.GetString(), copy.GetString());
  copy.GetBuffer(0)[0] = L'D';
  copy.ReleaseBuffer();
  EXPECT_STREQ(L"C:\\Kits\\Setup.exe", original);
  EXPECT_STREQ(L"D:\\Kits\\Setup.exe", copy);
  original = copy;
  copy.Empty();
  EXPECT_STREQ(L"D:\\Kits\\Setup.exe", original);
  EXPECT_TRUE(copy.IsEmpty());
  EXPECT_STREQ(L"", copy);
}

TEST_F(FrameworkString, ReleaseBufferTakesTheTextUpToItsNullAndNeverBeyondTheBuffer) {
  CString text;
  LPWSTR buffer = text.GetBuffer(4);
  for (int i = 0; i < 4; ++i) buffer[i] = L"abcd"[i];  // no terminator within the 4 places
  text.ReleaseBuffer();
  EXPECT_EQ(4, text.GetLength());
  EXPECT_STREQ(L"abcd", text);

  buffer = text.GetBuffer(100);
  EXPECT_STREQ(L"abcd", buffer);  // the buffer holds the current text
  buffer[2] = L'\0';
  text.ReleaseBuffer();
  EXPECT_STREQ(L"ab", text);

  text.GetBuffer(10);
  text.ReleaseBuffer(1);
  EXPECT_STREQ(L"a", text);
}

TEST_F(FrameworkString, FindsAndCutsWithinItsLength) {
  const CString path(L"C:\\Kits\\Setup.exe");
  EXPECT_EQ(7, path.ReverseFind(L'\\'));
  EXPECT_EQ(2, path.Find(L'\\'));
  EXPECT_EQ(7, path.Find(L'\\', 3));
  EXPECT_EQ(-1, path.Find(L'/'));
  EXPECT_EQ(-1, CString(L"Setup.exe").ReverseFind(L'\\'));
  EXPECT_STREQ(L"C:\\Kits", path.Left(7));
  EXPECT_STREQ(L"", path.Left(-1));
  EXPECT_STREQ(L"C:\\Kits\\Setup.exe", path.Left(1000));
  EXPECT_STREQ(L"Setup.exe", path.Mid(8, 1000));
  EXPECT_STREQ(L"", path.Mid(100, 3));
}

TEST_F(FrameworkString, FormatGivesTheWholeTextWhateverItsLength) {
  for (size_t length : {0, 1, 126, 127, 128, 129, 255, 256, 1000, 5000}) {
    const std::string label = "length " + std::to_string(length);
    {
      std::wstring folder(length, L'k');
      CString path;
      path.Format(L"%s\\data\\409.msi (%u)", folder.c_str(), 508u);
      EXPECT_EQ(folder + L"\\data\\409.msi (508)", std::wstring(path)) << label;
    }  // the string's block is freed before the case ends
    EndCase(label);
  }
}

TEST_F(FrameworkString, OutOfMemoryThrowsAndLeavesTheStringAsItWas) {
  CString text(L"kept");
  CString shared = text;
  machine.fail("LocalAlloc", ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_THROW(text.GetBuffer(100), CMemoryException*);
  EXPECT_THROW(text.GetBuffer(0), CMemoryException*);  // shared: needs a block of its own
  EXPECT_THROW(text = L"other", CMemoryException*);
  EXPECT_THROW(text.Format(L"%s", L"other"), CMemoryException*);
  EXPECT_THROW(CString(L"new"), CMemoryException*);
  EXPECT_STREQ(L"kept", text);
  EXPECT_STREQ(L"kept", shared);
  CString copy = text;  // copying and emptying need no memory
  text.Empty();
  EXPECT_STREQ(L"kept", copy);
}

TEST_F(FrameworkString, ImpossibleLengthsAreInvalidArguments) {
  CString text(L"abc");
  EXPECT_THROW(text.GetBuffer(-1), CInvalidArgException*);
  text.GetBuffer(5);
  EXPECT_THROW(text.ReleaseBuffer(6), CInvalidArgException*);
  text.ReleaseBuffer();
  EXPECT_STREQ(L"abc", text);
}
