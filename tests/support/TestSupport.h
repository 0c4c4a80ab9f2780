#pragma once
// Helpers shared by the tests: temporary folders, fixture paths and environment variables.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pelnatro::test {

// A fresh folder under the system's temporary folder, removed with its content on
// destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Sets an environment variable (or, with nullptr, removes it) until destruction, which
// restores what it was.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// The source tree's root.
std::filesystem::path SourceDir();
// The build tree's program folder (pelnatro-cli and the other programs).
std::filesystem::path ProgramDir();
// The real-world catalogues folder shared beside the project (../shared/testdata).
std::filesystem::path SharedTestData();
// The sample catalogue of the tests: a DataTV.xml full of the format's edge cases.
std::filesystem::path SampleCatalogue();
// A new temporary folder holding the sample catalogue as DataTV.xml.
std::unique_ptr<TempDir> SampleCatalogueFolder();

// Writes bytes to file (creating folders); throws on failure.
void WriteFile(const std::filesystem::path& file, std::string_view bytes);
// The file's bytes; throws on failure.
std::string ReadFile(const std::filesystem::path& file);

}  // namespace pelnatro::test
