/*
 * Provides the shared test helpers. A temporary folder is made by mkdtemp and removed with all its
 * content on destruction. A scoped environment variable restores its earlier value when it goes.
 * Fixture paths are built from the source and build tree macros, and files are read and written
 * whole in binary mode.
 */
#include "support/TestSupport.h"

#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace pelnatro::test {

TempDir::TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "pelnatro-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so the pattern is passed as a writable buffer and then
    // kept as the path.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path_, ec);
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
        // Copied, because the pointer getenv returns may not survive the setenv below.
        old_ = old;
    }
    if (value) {
        ::setenv(name, value, 1);
    } else {
        ::unsetenv(name);
    }
}

ScopedEnv::~ScopedEnv() {
    // A variable that was unset before is unset again, not set to empty.
    if (old_) {
        ::setenv(name_.c_str(), old_->c_str(), 1);
    } else {
        ::unsetenv(name_.c_str());
    }
}

std::filesystem::path SourceDir() {
    return PELNATRO_SOURCE_DIR;
}
std::filesystem::path ProgramDir() {
    return std::filesystem::path(PELNATRO_BINARY_DIR) / "bin";
}
std::filesystem::path SharedTestData() {
    return SourceDir().parent_path() / "shared" / "testdata";
}
std::filesystem::path SampleCatalogue() {
    return SourceDir() / "tests" / "fixtures" / "sample" / "DataTV.xml";
}

std::unique_ptr<TempDir> SampleCatalogueFolder() {
    auto folder = std::make_unique<TempDir>();
    WriteFile(*folder / "DataTV.xml", ReadFile(SampleCatalogue()));
    return folder;
}

void WriteFile(const std::filesystem::path& file, std::string_view bytes) {
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path());
    }
    // trunc replaces any earlier content; the check afterwards covers failures in both opening and
    // writing.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + file.string());
    }
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace pelnatro::test
