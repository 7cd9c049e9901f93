// The checks of a staged package: the signed release manifest, whole images of the right
// machine, the library's export, equal versions, the version rule with its rollback mark, and
// the rule that identical files change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "product_names.h"
#include "update/byte_source.h"
#include "update/manifest_signature.h"
#include "update/package_check.h"
#include "update/package_image.h"
#include "update/sha256.h"

namespace nomiku {
namespace {

constexpr uint16_t kI386 = 0x14C;
constexpr uint16_t kAmd64 = 0x8664;
using Version = std::array<uint16_t, 4>;

void Put16(std::string* b, size_t at, uint32_t v) {
  (*b)[at] = static_cast<char>(v & 0xFF);
  (*b)[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string* b, size_t at, uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

// What a test image holds.
struct ImageSpec {
  uint16_t machine = kI386;
  bool library = false;
  std::vector<std::string> exports;
  Version version = {1, 2, 3, 0};
  bool withVersion = true;
};

// A PE32 image with one section that holds the export directory and the version resource.
std::string BuildImage(const ImageSpec& spec) {
  constexpr uint32_t kSectionAddress = 0x1000;
  constexpr uint32_t kSectionOffset = 0x200;
  std::string data(0x400, '\0');  // the section's contents
  // Export directory at 0, name table at 0x40, names from 0x80.
  uint32_t nameAt = 0x80;
  for (size_t i = 0; i < spec.exports.size(); ++i) {
    Put32(&data, 0x40 + 4 * i, kSectionAddress + nameAt);
    data.replace(nameAt, spec.exports[i].size() + 1, spec.exports[i] + '\0');
    nameAt += static_cast<uint32_t>(spec.exports[i].size() + 1);
  }
  Put32(&data, 24, static_cast<uint32_t>(spec.exports.size()));
  Put32(&data, 32, kSectionAddress + 0x40);
  // Resource tree at 0x200: type 16 -> name 1 -> language 0x411 -> data entry -> VS_VERSIONINFO.
  const size_t r = 0x200;
  Put16(&data, r + 14, 1);
  Put32(&data, r + 16, 16);
  Put32(&data, r + 20, 0x80000000u | 0x18);
  Put16(&data, r + 0x18 + 14, 1);
  Put32(&data, r + 0x18 + 16, 1);
  Put32(&data, r + 0x18 + 20, 0x80000000u | 0x30);
  Put16(&data, r + 0x30 + 14, 1);
  Put32(&data, r + 0x30 + 16, 0x411);
  Put32(&data, r + 0x30 + 20, 0x48);
  const size_t info = r + 0x60;
  Put32(&data, r + 0x48, kSectionAddress + static_cast<uint32_t>(info));
  Put32(&data, r + 0x4C, 92);
  Put16(&data, info, 92);
  Put16(&data, info + 2, 52);
  const std::u16string key = u"VS_VERSION_INFO";
  for (size_t i = 0; i < key.size(); ++i) Put16(&data, info + 6 + 2 * i, key[i]);
  Put32(&data, info + 40, 0xFEEF04BD);
  Put32(&data, info + 48, (uint32_t{spec.version[0]} << 16) | spec.version[1]);
  Put32(&data, info + 52, (uint32_t{spec.version[2]} << 16) | spec.version[3]);

  std::string image(kSectionOffset, '\0');
  image[0] = 'M';
  image[1] = 'Z';
  Put32(&image, 0x3C, 0x40);
  image.replace(0x40, 4, std::string("PE\0\0", 4));
  Put16(&image, 0x44, spec.machine);
  Put16(&image, 0x46, 1);    // sections
  Put16(&image, 0x54, 224);  // optional header size
  Put16(&image, 0x56, spec.library ? 0x2102 : 0x0102);
  const size_t opt = 0x58;
  Put16(&image, opt, 0x10B);
  Put32(&image, opt + 56, 0x2000);  // size of image
  Put32(&image, opt + 60, kSectionOffset);
  Put32(&image, opt + 92, 16);
  if (!spec.exports.empty()) {
    Put32(&image, opt + 96, kSectionAddress);
    Put32(&image, opt + 100, 40);
  }
  if (spec.withVersion) {
    Put32(&image, opt + 96 + 16, kSectionAddress + r);
    Put32(&image, opt + 100 + 16, 0x100);
  }
  const size_t section = opt + 224;
  image.replace(section, 5, ".data");
  Put32(&image, section + 8, static_cast<uint32_t>(data.size()));
  Put32(&image, section + 12, kSectionAddress);
  Put32(&image, section + 16, static_cast<uint32_t>(data.size()));
  Put32(&image, section + 20, kSectionOffset);
  return image + data;
}

std::string Program(Version version = {1, 2, 3, 0}, uint16_t machine = kI386) {
  ImageSpec spec;
  spec.version = version;
  spec.machine = machine;
  return BuildImage(spec);
}
std::string Library(Version version = {1, 2, 3, 0}, uint16_t machine = kI386,
                    std::vector<std::string> exports = {"VexalEval", "VexalEvalA", "VexalEvalW"}) {
  ImageSpec spec;
  spec.library = true;
  spec.version = version;
  spec.machine = machine;
  spec.exports = exports;
  return BuildImage(spec);
}

TEST(PackageImageTest, FactsOfAWholeImage) {
  const MemoryByteSource library(Library({2, 0, 7, 1}));
  bool hasExport = false;
  const ImageFacts facts = ReadImageFacts(library, "VexalEvalW", &hasExport);
  EXPECT_TRUE(facts.complete);
  EXPECT_TRUE(facts.isLibrary);
  EXPECT_TRUE(hasExport);
  EXPECT_EQ(facts.machine, kI386);
  EXPECT_EQ(facts.version, (Version{2, 0, 7, 1}));
  EXPECT_EQ(VersionText(facts.version), u"2.0.7.1");
  // A name that only begins like an export is not that export.
  EXPECT_EQ(ReadImageFacts(MemoryByteSource(Library({1, 2, 3, 0}, kI386, {"VexalEvalWide"})),
                           "VexalEvalW", &hasExport)
                .complete,
            true);
  EXPECT_FALSE(hasExport);
}

TEST(PackageImageTest, TruncatedAndCutImagesAreNotWhole) {
  const std::string whole = Program();
  std::string sectionBeyondImage = whole;
  Put32(&sectionBeyondImage, 0x58 + 56, 0x1200);  // size of image smaller than the section
  std::string sectionBeyondFile = whole;
  Put32(&sectionBeyondFile, 0x58 + 224 + 16, 0x800);  // raw size past the end of the file
  std::string noSignature = whole;
  noSignature[0x41] = 'X';
  std::string headersTooLong = whole;
  Put32(&headersTooLong, 0x58 + 60, 0x10000);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"MZ only", "MZ"},
      {"headers only", whole.substr(0, 0x200)},
      {"cut inside the headers", whole.substr(0, 0x100)},
      {"one byte short", whole.substr(0, whole.size() - 1)},
      {"half of the section", whole.substr(0, 0x200 + 0x200)},
      {"zeros of the right size", std::string(whole.size(), '\0')},
      {"section beyond the image size", sectionBeyondImage},
      {"section beyond the file", sectionBeyondFile},
      {"no PE signature", noSignature},
      {"headers longer than the file", headersTooLong},
  };
  bool hasExport = false;
  for (const auto& c : cases) {
    EXPECT_FALSE(ReadImageFacts(MemoryByteSource(c.bytes), "", &hasExport).complete) << c.name;
  }
  // Data after the image (a signature, a marker) leaves it whole.
  EXPECT_TRUE(ReadImageFacts(MemoryByteSource(whole + "trailer"), "", &hasExport).complete);
}

std::string Sha(const std::string& bytes) { return Sha256Hex(MemoryByteSource(bytes)); }

std::string ManifestFor(const std::string& program, const std::string& library,
                        const std::string& version = "1.2.3.0") {
  return "Nomiku release manifest 2\nversion " + version + "\n" + Sha(program) + " " +
         std::to_string(program.size()) + " " NOMIKU_PACKAGE_PROGRAM_FILE "\n" + Sha(library) +
         " " + std::to_string(library.size()) + " " NOMIKU_LIBRARY_FILE "\n";
}

// A stand-in for the site's key, so that the check's own logic can be shown without the
// system's cryptography (which update_signature_test checks): a "signature" is valid when its r
// is the digest of the signed text.
bool DigestEchoVerifier(const Sha256Digest& digest, const RawSignature& signature) {
  return std::equal(digest.begin(), digest.end(), signature.begin());
}
std::string HexOf(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : bytes) {
    hex += kDigits[(static_cast<unsigned char>(c) >> 4) & 0xF];
    hex += kDigits[static_cast<unsigned char>(c) & 0xF];
  }
  return hex;
}
// DER of the signature (r, s) with r = the digest of `text`, s = 1, as the signature line.
std::string Signed(const std::string& text) {
  const Sha256Digest digest = DigestOf(text);
  std::string r(digest.begin(), digest.end());
  if (static_cast<unsigned char>(r[0]) & 0x80) r.insert(0, 1, '\0');
  std::string body = std::string("\x02", 1) + static_cast<char>(r.size()) + r + "\x02\x01\x01";
  return text + "signature " +
         HexOf("\x30" + std::string(1, static_cast<char>(body.size())) + body) + "\n";
}

// A staged package of a program and a library, each replacing an installed file, with the
// signed manifest of exactly these files.
struct PackageFixture {
  std::vector<MemoryByteSource> sources;
  PackageFacts facts;

  PackageFixture(const std::string& program, const std::string& library,
                 const std::string& installedProgram = Program({1, 0, 0, 0}),
                 const std::string& installedLibrary = Library({1, 0, 0, 0})) {
    sources.reserve(8);
    Add(StagedFile::kProgram, u"" NOMIKU_PACKAGE_PROGRAM_FILE, program, &installedProgram);
    if (!library.empty())
      Add(StagedFile::kLibrary, u"" NOMIKU_LIBRARY_FILE, library, &installedLibrary);
    sources.emplace_back(installedLibrary);
    facts.installedLibrary = &sources.back();
    facts.installedMachine = kI386;
    facts.installedVersion = {1, 0, 0, 0};
    facts.packageProgramName = u"" NOMIKU_PACKAGE_PROGRAM_FILE;
    facts.packageLibraryName = u"" NOMIKU_LIBRARY_FILE;
    facts.verifier = DigestEchoVerifier;
    library_ = library.empty() ? installedLibrary : library;
    SignFiles();
  }
  // The signed manifest of the staged files (and of the library the package holds, also when
  // it is the installed one that stays).
  void SignFiles() {
    std::string manifest = "Nomiku release manifest 2\nversion 1.2.3.0\n";
    bool library = false;
    for (const StagedFile& file : facts.files) {
      std::string bytes(static_cast<size_t>(file.staged->Size()), '\0');
      file.staged->Read(0, bytes.data(), bytes.size());
      manifest += Sha(bytes) + " " + std::to_string(bytes.size()) + " " +
                  std::string(file.shareName.begin(), file.shareName.end()) + "\n";
      library = library || file.role == StagedFile::kLibrary;
    }
    if (!library) {
      manifest +=
          Sha(library_) + " " + std::to_string(library_.size()) + " " NOMIKU_LIBRARY_FILE "\n";
    }
    facts.manifestText = Signed(manifest);
  }
  void Add(StagedFile::Role role, const std::u16string& name, const std::string& bytes,
           const std::string* installed) {
    sources.emplace_back(bytes);
    StagedFile file;
    file.role = role;
    file.shareName = name;
    file.staged = &sources.back();
    if (installed != nullptr) {
      sources.emplace_back(*installed);
      file.installed = &sources.back();
    }
    facts.files.push_back(file);
  }
  PackageVerdict Check() {
    Version version = {};
    return CheckStagedPackage(facts, &version);
  }

 private:
  std::string library_;
};

TEST(PackageCheckTest, VerdictTable) {
  const std::string program = Program();
  const std::string library = Library();
  const struct {
    const char* name;
    std::string program, library;
    PackageVerdict verdict;
  } cases[] = {
      {"whole and matching", program, library, PackageVerdict::kInstall},
      {"truncated program", program.substr(0, program.size() - 100), library,
       PackageVerdict::kNotWholeImage},
      {"program cut after its headers", program.substr(0, 0x200), library,
       PackageVerdict::kNotWholeImage},
      {"truncated library", program, library.substr(0, 0x300), PackageVerdict::kNotWholeImage},
      {"library given as the program", library, library, PackageVerdict::kNotWholeImage},
      {"program for another machine", Program({1, 2, 3, 0}, kAmd64), library,
       PackageVerdict::kWrongMachine},
      {"library for another machine", program, Library({1, 2, 3, 0}, kAmd64),
       PackageVerdict::kWrongMachine},
      {"library without VexalEvalW", program, Library({1, 2, 3, 0}, kI386, {"VexalEvalA"}),
       PackageVerdict::kNoEvalExport},
      {"library of another version", program, Library({1, 2, 4, 0}),
       PackageVerdict::kVersionMismatch},
      {"program of another build", Program({1, 2, 3, 1}), library,
       PackageVerdict::kVersionMismatch},
  };
  for (const auto& c : cases) {
    PackageFixture fixture(c.program, c.library);
    EXPECT_EQ(fixture.Check(), c.verdict) << c.name;
  }
}

TEST(PackageCheckTest, ProgramAloneMustMatchTheLibraryItWillRunWith) {
  EXPECT_EQ(PackageFixture(Program(), "", Program({1, 0, 0, 0}), Library()).Check(),
            PackageVerdict::kInstall);
  EXPECT_EQ(PackageFixture(Program(), "", Program({1, 0, 0, 0}), Library({1, 0, 0, 0})).Check(),
            PackageVerdict::kVersionMismatch);
}

TEST(PackageCheckTest, ManifestTable) {
  const std::string program = Program();
  const std::string library = Library();
  const std::string good = ManifestFor(program, library);
  std::string crlf;
  for (const char c : good) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const std::string otherSha = ManifestFor(program + "x", library);
  std::string wrongSize = good;
  wrongSize.replace(wrongSize.find(" " + std::to_string(program.size()) + " "),
                    std::to_string(program.size()).size() + 2,
                    " " + std::to_string(program.size() + 1) + " ");
  std::string upperHex = good;
  for (size_t i = good.find('\n', 30) + 1; i < good.size() && good[i] != ' '; ++i) {
    upperHex[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(upperHex[i])));
  }
  const std::string withoutLibrary = good.substr(0, good.rfind(Sha(library)));
  std::string otherFileSet = good;
  otherFileSet.replace(otherFileSet.find(NOMIKU_PACKAGE_PROGRAM_FILE),
                       sizeof(NOMIKU_PACKAGE_PROGRAM_FILE) - 1, NOMIKU_PROGRAM_FILE);
  const struct {
    const char* name;
    std::string manifest;
    PackageVerdict verdict;
  } cases[] = {
      {"matching", Signed(good), PackageVerdict::kInstall},
      {"matching with CR LF", Signed(crlf), PackageVerdict::kInstall},
      {"with a guide listed as well", Signed(good + Sha("guide") + " 5 " NOMIKU_GUIDE_FILE "\n"),
       PackageVerdict::kInstall},
      {"another digest for the program", Signed(otherSha), PackageVerdict::kManifestMismatch},
      {"another size for the program", Signed(wrongSize), PackageVerdict::kManifestMismatch},
      {"library not listed", Signed(withoutLibrary), PackageVerdict::kManifestMismatch},
      {"another file set", Signed(otherFileSet), PackageVerdict::kManifestMismatch},
      {"another version", Signed(ManifestFor(program, library, "1.2.4.0")),
       PackageVerdict::kManifestMismatch},
      {"upper-case digest", Signed(upperHex), PackageVerdict::kManifestMismatch},
      {"other first line", Signed("Nomiku release manifest 1" + good.substr(good.find('\n'))),
       PackageVerdict::kManifestMismatch},
      {"two blanks between fields",
       Signed("Nomiku release manifest 2\nversion 1.2.3.0\n" + Sha(program) + "  " +
              std::to_string(program.size()) + " " NOMIKU_PACKAGE_PROGRAM_FILE "\n"),
       PackageVerdict::kManifestMismatch},
      {"unsigned", good, PackageVerdict::kBadSignature},
      {"signature line without its end", Signed(good).substr(0, Signed(good).size() - 1),
       PackageVerdict::kBadSignature},
      {"signed, then a line added", Signed(good) + Sha("guide") + " 5 " NOMIKU_GUIDE_FILE "\n",
       PackageVerdict::kBadSignature},
      {"signed, then a line added before the signature",
       good + Sha("guide") + " 5 " NOMIKU_GUIDE_FILE "\n" + Signed(good).substr(good.size()),
       PackageVerdict::kBadSignature},
      {"empty", "", PackageVerdict::kBadSignature},
      {"too large", Signed(good + std::string(kMaxManifestBytes, '#')),
       PackageVerdict::kBadSignature},
  };
  for (const auto& c : cases) {
    PackageFixture fixture(program, library);
    fixture.facts.manifestText = c.manifest;
    EXPECT_EQ(fixture.Check(), c.verdict) << c.name;
  }
  PackageFixture noManifest(program, library);
  noManifest.facts.manifestText.reset();
  EXPECT_EQ(noManifest.Check(), PackageVerdict::kNoManifest);
  // A bit flipped anywhere in the signed text.
  for (size_t at : {size_t{0}, good.find("version") + 8, good.size() - 2}) {
    std::string flipped = Signed(good);
    flipped[at] = static_cast<char>(flipped[at] ^ 0x01);
    PackageFixture fixture(program, library);
    fixture.facts.manifestText = flipped;
    EXPECT_EQ(fixture.Check(), PackageVerdict::kBadSignature) << "bit flipped at " << at;
  }
  // Without a verifier nothing is trusted.
  PackageFixture noKey(program, library);
  noKey.facts.verifier = nullptr;
  EXPECT_EQ(noKey.Check(), PackageVerdict::kBadSignature);
}

TEST(PackageCheckTest, VersionRuleAndRollbackMark) {
  const std::optional<Version> none;
  const struct {
    Version package, installed;
    std::optional<Version> rollbackOf;
    bool allowed;
  } cases[] = {
      {{1, 2, 3, 0}, {1, 2, 3, 0}, none, true},                  // the same version (a rebuild)
      {{1, 2, 4, 0}, {1, 2, 3, 0}, none, true},                  // newer
      {{2, 0, 0, 0}, {1, 9, 9, 9}, none, true},                  // newer in its first part
      {{1, 2, 2, 9}, {1, 2, 3, 0}, none, false},                 // older
      {{1, 2, 3, 0}, {1, 2, 3, 1}, none, false},                 // older in its last part
      {{1, 0, 0, 0}, {1, 2, 3, 0}, Version{1, 2, 3, 0}, true},   // rollback of the installed
      {{1, 0, 0, 0}, {1, 2, 3, 0}, Version{1, 2, 4, 0}, false},  // rollback of another release
      {{1, 0, 0, 0}, {1, 2, 3, 0}, Version{1, 2, 3, 1}, false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(IsVersionAllowed(cases[i].package, cases[i].installed, cases[i].rollbackOf),
              cases[i].allowed)
        << "case " << i;
  }
  // In the check: an older release is refused unless its signed manifest marks it.
  const std::string program = Program();
  const std::string library = Library();
  const std::string good = ManifestFor(program, library);
  const std::string fileLines = good.substr(good.find('\n', good.find('\n') + 1) + 1);
  PackageFixture older(program, library);
  older.facts.installedVersion = {1, 3, 0, 0};
  EXPECT_EQ(older.Check(), PackageVerdict::kDowngrade);
  const std::string marked =
      "Nomiku release manifest 2\nversion 1.2.3.0\nrollback-of 1.3.0.0\n" + fileLines;
  older.facts.manifestText = Signed(marked);
  EXPECT_EQ(older.Check(), PackageVerdict::kInstall);
  older.facts.installedVersion = {1, 3, 0, 1};
  EXPECT_EQ(older.Check(), PackageVerdict::kDowngrade);
  // The mark is part of what is signed.
  std::string forged = Signed(ManifestFor(program, library));
  forged.insert(forged.find('\n', 30) + 1, "rollback-of 1.3.0.1\n");
  older.facts.manifestText = forged;
  EXPECT_EQ(older.Check(), PackageVerdict::kBadSignature);
  // A malformed mark makes the manifest malformed.
  older.facts.manifestText =
      Signed("Nomiku release manifest 2\nversion 1.2.3.0\nrollback-of 1.3\n" + fileLines);
  EXPECT_EQ(older.Check(), PackageVerdict::kManifestMismatch);
}

TEST(ManifestSignatureTest, DerSignatures) {
  RawSignature raw = {};
  // r = 1, s = 0x80 (a leading zero before a high bit).
  ASSERT_TRUE(DerSignatureToRaw(std::string("\x30\x07\x02\x01\x01\x02\x02\x00\x80", 9), &raw));
  EXPECT_EQ(raw[31], 1);
  EXPECT_EQ(raw[63], 0x80);
  EXPECT_EQ(raw[0], 0);
  const struct {
    const char* name;
    std::string der;
  } refused[] = {
      {"empty", ""},
      {"wrong outer length", std::string("\x30\x08\x02\x01\x01\x02\x02\x00\x80", 9)},
      {"negative r", std::string("\x30\x06\x02\x01\x81\x02\x01\x01", 8)},
      {"needless leading zero", std::string("\x30\x07\x02\x02\x00\x01\x02\x01\x01", 9)},
      {"trailing byte", std::string("\x30\x07\x02\x01\x01\x02\x01\x01\x00", 9)},
      {"r of 33 digits", "\x30\x26\x02\x21" + std::string(33, '\x01') + "\x02\x01\x01"},
  };
  for (const auto& c : refused) EXPECT_FALSE(DerSignatureToRaw(c.der, &raw)) << c.name;
  PublicKeyPoint point = {};
  EXPECT_TRUE(ParsePublicKeyPoint(std::string(128, 'a'), &point));
  EXPECT_EQ(point[63], 0xAA);
  EXPECT_FALSE(ParsePublicKeyPoint(std::string(126, 'a'), &point));
  EXPECT_FALSE(ParsePublicKeyPoint(std::string(127, 'a') + "g", &point));
  EXPECT_FALSE(ParsePublicKeyPoint("", &point));
}

TEST(PackageCheckTest, IdenticalFilesChangeNothing) {
  const std::string program = Program();
  const std::string library = Library();
  // Every staged file equal to the installed one: no update.
  EXPECT_EQ(PackageFixture(program, library, program, library).Check(),
            PackageVerdict::kNothingChanges);
  EXPECT_EQ(PackageFixture(program, "", program, library).Check(), PackageVerdict::kNothingChanges);
  // One file that differs, by a byte or by its length: an update.
  EXPECT_EQ(PackageFixture(program + "x", library, program, library).Check(),
            PackageVerdict::kInstall);
  EXPECT_EQ(PackageFixture(program, library, program, library + "x").Check(),
            PackageVerdict::kInstall);
  // A staged file with nothing installed under its name: an update.
  PackageFixture newFile(program, library, program, library);
  newFile.Add(StagedFile::kOther, u"" NOMIKU_GUIDE_FILE, "guide", nullptr);
  newFile.SignFiles();
  EXPECT_EQ(newFile.Check(), PackageVerdict::kInstall);
}

TEST(Sha256Test, KnownDigests) {
  EXPECT_EQ(Sha(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Sha("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // Longer than one read chunk of the source.
  EXPECT_EQ(Sha(std::string(1000000, 'a')),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

}  // namespace
}  // namespace nomiku
