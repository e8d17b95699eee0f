// Security descriptors as the system builds them for named objects: the
// access list an event was made with is recorded, and the object stays
// open to this user whatever the list says.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>

#include <windows.h>
#include <sddl.h>
#include <hb_test.h>
#include <hb_testing.h>
#include "core_test_util.h"

namespace {

// A failed query gives "(none)", which differs from the empty text expected of an object made
// without a descriptor.
std::string dacl_of(HANDLE h) {
  char text[256] = {};
  if (!HbObjectDacl(h, text, sizeof text)) return "(none)";
  return text;
}

// Nothing beyond the minimum size is written.
TEST(SecurityDescriptor, ANullAccessListInTheMinimumSize) {
  // The eight extra bytes are filled with a pattern first, so a write past the minimum size shows
  // as a changed byte.
  unsigned char block[SECURITY_DESCRIPTOR_MIN_LENGTH + 8];
  std::memset(block, 0xAB, sizeof block);
  ASSERT_TRUE(InitializeSecurityDescriptor(block, SECURITY_DESCRIPTOR_REVISION));
  ASSERT_TRUE(SetSecurityDescriptorDacl(block, TRUE, nullptr, FALSE));
  for (size_t i = SECURITY_DESCRIPTOR_MIN_LENGTH; i < sizeof block; ++i) EXPECT_EQ(block[i], 0xAB) << i;
  auto* sd = reinterpret_cast<SECURITY_DESCRIPTOR*>(block);
  EXPECT_EQ(sd->Revision, SECURITY_DESCRIPTOR_REVISION);
  EXPECT_EQ(sd->Control, SE_DACL_PRESENT);
  // The last argument only adds the defaulted flag; the list itself is still present and NULL.
  ASSERT_TRUE(SetSecurityDescriptorDacl(block, TRUE, nullptr, TRUE));
  EXPECT_EQ(sd->Control, SE_DACL_PRESENT | SE_DACL_DEFAULTED);
  // Without a list the defaulted argument has no effect: both flags go, although TRUE is passed
  // for it.
  ASSERT_TRUE(SetSecurityDescriptorDacl(block, FALSE, nullptr, TRUE));
  EXPECT_EQ(sd->Control, 0);

  // The call before cleared the present flag, so the NULL list is set again before the descriptor
  // is used on a real object.
  ASSERT_TRUE(SetSecurityDescriptorDacl(block, TRUE, nullptr, FALSE));
  SECURITY_ATTRIBUTES sa{sizeof sa, block, TRUE};
  std::string name = coretest::unique_name("open-dacl");
  HANDLE m = CreateMutexA(&sa, FALSE, name.c_str());
  ASSERT_NE(m, nullptr);
  HANDLE again = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, name.c_str());
  EXPECT_NE(again, nullptr);
  CloseHandle(again);
  CloseHandle(m);
}

TEST(SecurityDescriptor, OtherRevisionsAreRefused) {
  // The zeroed descriptor has revision 0. The refused initialisation must leave it unusable, so
  // setting a list on it fails with the same error.
  SECURITY_DESCRIPTOR sd{};
  EXPECT_FALSE(InitializeSecurityDescriptor(&sd, 2));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_REVISION));
  EXPECT_FALSE(SetSecurityDescriptorDacl(&sd, TRUE, nullptr, FALSE)) << "never initialised";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_REVISION));
}

// The access list an event is made with: none, a NULL list, one built from
// SIDs, one from SDDL. A second process's open is never refused.
TEST(SecurityDescriptor, AnEventRecordsItsAccessList) {
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY, world = SECURITY_WORLD_SID_AUTHORITY;
  PSID system = nullptr, admins = nullptr, everyone = nullptr;
  ASSERT_TRUE(AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &system));
  ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                       &admins));
  ASSERT_TRUE(AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone));
  // A SID takes 8 bytes and 4 more for each sub-authority; this one has two, so 8 + 2 * 4 = 16.
  EXPECT_EQ(GetLengthSid(admins), 16u);
  // The list is built in raw bytes, which need the alignment of the 32-bit fields laid over them.
  alignas(4) BYTE acl_bytes[128];
  auto* acl = reinterpret_cast<PACL>(acl_bytes);
  ASSERT_TRUE(InitializeAcl(acl, sizeof acl_bytes, ACL_REVISION));
  ASSERT_TRUE(AddAccessAllowedAce(acl, ACL_REVISION, GENERIC_ALL, system));
  ASSERT_TRUE(AddAccessAllowedAce(acl, ACL_REVISION, GENERIC_ALL, admins));
  // The mask and the order of the three entries match the SDDL string below, so both ways of
  // building the list must be recorded as the same text.
  ASSERT_TRUE(AddAccessAllowedAce(acl, ACL_REVISION, 0x100000, everyone));
  SECURITY_DESCRIPTOR built{};
  ASSERT_TRUE(InitializeSecurityDescriptor(&built, SECURITY_DESCRIPTOR_REVISION));
  ASSERT_TRUE(SetSecurityDescriptorDacl(&built, TRUE, acl, FALSE));

  SECURITY_DESCRIPTOR null_list{};
  ASSERT_TRUE(InitializeSecurityDescriptor(&null_list, SECURITY_DESCRIPTOR_REVISION));
  ASSERT_TRUE(SetSecurityDescriptorDacl(&null_list, TRUE, nullptr, FALSE));

  PSECURITY_DESCRIPTOR from_text = nullptr;
  ULONG size = 0;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA("D:(A;;GA;;;SY)(A;;GA;;;BA)(A;;0x100000;;;WD)",
                                                                   SDDL_REVISION_1, &from_text, &size));
  // The header of a self-relative descriptor alone takes 20 bytes, so a larger size means that the
  // list is in the block too.
  EXPECT_GT(size, 20u);

  const std::string all = "D:(A;;GA;;;SY)(A;;GA;;;BA)(A;;0x100000;;;WD)";
  struct row {
    const char* what;
    PSECURITY_DESCRIPTOR descriptor;
    // The text expected from dacl_of. No descriptor gives an empty text, while a NULL list has a
    // text of its own, so the two cases stay distinct.
    std::string dacl;
  } rows[] = {
      {"no descriptor", nullptr, ""},
      {"NULL list", &null_list, "D:NO_ACCESS_CONTROL"},
      {"built list", &built, all},
      {"SDDL", from_text, all},
  };
  for (const row& r : rows) {
    SECURITY_ATTRIBUTES sa{sizeof sa, r.descriptor, TRUE};
    // The row's index goes into the name, so each round makes a new event and cannot meet the list
    // recorded for another row.
    std::string name = coretest::unique_name(std::string("dacl-") + std::to_string(&r - rows));
    HANDLE e = CreateEventA(&sa, TRUE, FALSE, name.c_str());
    ASSERT_NE(e, nullptr) << r.what;
    EXPECT_EQ(dacl_of(e), r.dacl) << r.what;
    // The helper opens the event by name while this process still holds it; after CloseHandle the
    // name could be gone and the check would say nothing about access.
    auto pi = coretest::start_helper("exists " + name);
    EXPECT_EQ(coretest::finish_helper(pi), 0u) << r.what;
    CloseHandle(e);
  }
  // The converted descriptor and the SIDs come from different allocating calls, and each has its
  // own function to free it.
  LocalFree(from_text);
  FreeSid(system);
  FreeSid(admins);
  FreeSid(everyone);
}

TEST(SecurityDescriptor, AccessListsAndStringsOutOfBoundsAreRefused) {
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID system = nullptr;
  ASSERT_TRUE(AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &system));
  // Room for exactly one entry: the list's header, 8 bytes for the entry's header and mask, and 12
  // for a SID with one sub-authority. The second, equal entry therefore has no space left.
  alignas(4) BYTE acl_bytes[sizeof(ACL) + 8 + 12];
  auto* acl = reinterpret_cast<PACL>(acl_bytes);
  ASSERT_TRUE(InitializeAcl(acl, sizeof acl_bytes, ACL_REVISION));
  ASSERT_TRUE(AddAccessAllowedAce(acl, ACL_REVISION, GENERIC_ALL, system));
  EXPECT_FALSE(AddAccessAllowedAce(acl, ACL_REVISION, GENERIC_ALL, system));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALLOTTED_SPACE_EXCEEDED));
  FreeSid(system);

  // Each string breaks one thing: no text at all, an unknown trustee, a missing field, an entry
  // type other than allow, an unclosed entry, a bad owner and a mask that is not hexadecimal.
  const char* bad[] = {"", "D:(A;;GA;;;XX)", "D:(A;;GA;;SY)", "D:(D;;GA;;;SY)", "D:(A;;GA;;;SY", "O:BAD:(A;;GA;;;SY)",
                       "D:(A;;0xZZ;;;SY)"};
  for (const char* text : bad) {
    // Starts as null so that the last check can tell that a refused string hands out no
    // descriptor.
    PSECURITY_DESCRIPTOR sd = nullptr;
    EXPECT_FALSE(ConvertStringSecurityDescriptorToSecurityDescriptorA(text, SDDL_REVISION_1, &sd, nullptr)) << text;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << text;
    EXPECT_EQ(sd, nullptr) << text;
  }
}

// A new file made with an access list that leaves everyone out is the
// owner's alone; one that lets everyone in, a NULL list or none keeps the
// usual mode. An existing file keeps its mode.
TEST(SecurityDescriptor, FilesMadeWithAnAccessList) {
  const std::string dir = hbtest::make_temp_dir("private");
  // The mask can only be read by setting another one, so it is set to 0 here and put back at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  const struct {
    const char* sddl;
    // The mode before the umask is applied, so the rows do not depend on the settings of whoever
    // runs the tests.
    unsigned mode;
  } rows[] = {
      {"D:(A;;GA;;;OW)(A;;GA;;;SY)", 0600},
      {"D:(A;;GA;;;OW)(A;;GR;;;WD)", 0644},
      {"D:NO_ACCESS_CONTROL", 0644},
      {nullptr, 0644},
  };
  for (const auto& r : rows) {
    // Stays null for the row without a string, which gives the case of attributes that carry no
    // descriptor.
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (r.sddl) {
      ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(r.sddl, SDDL_REVISION_1, &descriptor, nullptr))
          << r.sddl;
    }
    SECURITY_ATTRIBUTES sa{sizeof sa, descriptor, FALSE};
    // A path for each row, because CREATE_NEW fails on a file that already exists.
    const std::string path = dir + "/file" + std::to_string(&r - rows);
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, &sa, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // With a umask of 022 the 0644 rows stay 0644; with 077 they become 0600.
    EXPECT_EQ(st.st_mode & 0777, r.mode & ~mask) << (r.sddl ? r.sddl : "none");
    // Only the private row is opened again. The mode is first changed to 0640, which is neither
    // the private mode nor the usual one, so a mode applied on opening could not go unnoticed.
    if (r.mode == 0600) {
      // Opened again with the list, an existing file is left as it is.
      ::chmod(path.c_str(), 0640);
      // OPEN_ALWAYS opens the file that is there, where CREATE_NEW would refuse it.
      file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, &sa, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
      ASSERT_NE(file, INVALID_HANDLE_VALUE);
      CloseHandle(file);
      ASSERT_EQ(::stat(path.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0640u);
    }
    LocalFree(descriptor);
  }
}

}  // namespace
