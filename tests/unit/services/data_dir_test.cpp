// The player's data folder, by the XDG Base Directory rules: where it is for each environment,
// that it is made (mode 0700) where missing, and that without one the best score is not kept.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "services/data_dir.h"
#include "test_files.h"

namespace {

using svc_test::TempDir;
using svc_test::write_file;

namespace fs = std::filesystem;

// Every environment without an absolute folder fails with this exact text.
constexpr const char* kNoFolder = "neither XDG_DATA_HOME nor HOME is an absolute path";

struct EnvCase {
    const char* name;
    const char* xdg_data_home;  // null: unset
    const char* home;           // null: unset
    // Empty means data_home must fail with kNoFolder.
    std::optional<std::string> data_home;
};

// gtest prints a case by its name.
std::ostream& operator<<(std::ostream& os, const EnvCase& c) { return os << c.name; }

// XDG_DATA_HOME is used only when absolute, trailing slash kept; otherwise an absolute HOME +
// "/.local/share", so HOME "/" gives "/.local/share"; otherwise no folder.
const EnvCase kEnvs[] = {
    {"xdg_set", "/data", "/home/p", "/data"},
    {"xdg_set_without_home", "/data", nullptr, "/data"},
    {"xdg_with_trailing_slash", "/data/", "/home/p", "/data/"},
    {"xdg_empty", "", "/home/p", "/home/p/.local/share"},
    {"xdg_relative", "data", "/home/p", "/home/p/.local/share"},
    {"xdg_dot_relative", "./data", "/home/p", "/home/p/.local/share"},
    {"xdg_unset", nullptr, "/home/p", "/home/p/.local/share"},
    {"home_is_root", nullptr, "/", "/.local/share"},
    {"both_unset", nullptr, nullptr, std::nullopt},
    {"home_empty", nullptr, "", std::nullopt},
    {"both_empty", "", "", std::nullopt},
    {"home_relative", nullptr, "home/p", std::nullopt},
    {"xdg_relative_without_home", "data", nullptr, std::nullopt},
};

class DataHome : public ::testing::TestWithParam<EnvCase> {};

TEST_P(DataHome, FollowsTheXdgRules)
{
    const EnvCase& c = GetParam();
    // data_home takes both values as arguments, null meaning unset, so this suite never touches
    // the environment.
    const svc::Result<fs::path> got = svc::data_home(c.xdg_data_home, c.home);
    if (c.data_home) {
        ASSERT_TRUE(got) << got.error();
        EXPECT_EQ(got->string(), *c.data_home);
    } else {
        ASSERT_FALSE(got);
        EXPECT_EQ(got.error(), kNoFolder);
    }
}

// Each instance is named after its case.
INSTANTIATE_TEST_SUITE_P(Environments, DataHome, ::testing::ValuesIn(kEnvs),
                         [](const auto& p) { return std::string(p.param.name); });

// Sets or unsets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        // The old value is copied into a string, since setenv or unsetenv can leave a pointer
        // returned by getenv invalid.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv()
    {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    // A copy would restore the variable twice, so copying is forbidden.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Works in a folder of its own for one scope, so that a relative path cannot land elsewhere.
class ScopedCwd {
public:
    // The old working folder is saved before changing and restored on exit.
    explicit ScopedCwd(const fs::path& dir) : old_(fs::current_path()) { fs::current_path(dir); }
    ~ScopedCwd() { fs::current_path(old_); }
    ScopedCwd(const ScopedCwd&) = delete;
    ScopedCwd& operator=(const ScopedCwd&) = delete;

private:
    fs::path old_;
};

mode_t mode_of(const fs::path& p)
{
    struct stat st {};
    // Masking with 07777 keeps the permission and special bits and drops the file type; a path
    // that cannot be stat'ed gives 0.
    return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The folder for each environment, in a scratch folder that is also the working folder:
// "cwd/..." and "home/..." stand for paths in it. Nothing but the expected folder may appear.
struct FolderCase {
    const char* name;
    const char* xdg_data_home;  // null: unset; "@" stands for the scratch folder
    const char* home;
    const char* expected;  // relative to the scratch folder; null: none, and the failure says why
};

std::ostream& operator<<(std::ostream& os, const FolderCase& c) { return os << c.name; }

const FolderCase kFolders[] = {
    {"xdg_set", "@/data", "@/home", "data/tarvik"},
    {"xdg_empty", "", "@/home", "home/.local/share/tarvik"},
    {"xdg_relative", "data", "@/home", "home/.local/share/tarvik"},
    {"xdg_unset", nullptr, "@/home", "home/.local/share/tarvik"},
    {"home_unset", nullptr, nullptr, nullptr},
    {"home_empty", "", "", nullptr},
    {"home_relative", "data", "home", nullptr},
};

class PlayerDataDir : public ::testing::TestWithParam<FolderCase> {};

TEST_P(PlayerDataDir, IsMadeWhereTheRulesSayOrNotAtAll)
{
    const FolderCase& c = GetParam();
    TempDir dir;
    // A leading "@" becomes the scratch folder's path, so "@/data" becomes "<scratch>/data"; null
    // stays unset.
    const auto expand = [&](const char* v) -> std::optional<std::string> {
        if (v == nullptr) return std::nullopt;
        std::string s = v;
        if (s.rfind('@', 0) == 0) s = dir.path().string() + s.substr(1);
        return s;
    };
    const std::optional<std::string> xdg = expand(c.xdg_data_home);
    const std::optional<std::string> home = expand(c.home);
    const ScopedEnv env_xdg("XDG_DATA_HOME", xdg ? xdg->c_str() : nullptr);
    const ScopedEnv env_home("HOME", home ? home->c_str() : nullptr);
    // The working folder is the scratch folder, so a relative path used by mistake would show up
    // in the listing below.
    const ScopedCwd cwd(dir.path());
    // Whether /tarvik already exists, so a folder wrongly made at the root can be told apart.
    const bool root_folder_before = fs::exists("/tarvik");

    ::testing::internal::CaptureStderr();
    // player_data_dir reads the environment set above and makes the folder if it is missing.
    const svc::Result<fs::path> got = svc::player_data_dir();
    // The service reports only through its result, never on stderr.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "a service printed";

    if (c.expected != nullptr) {
        ASSERT_TRUE(got) << got.error();
        EXPECT_EQ(fs::canonical(*got), fs::canonical(dir / c.expected));
        // Every folder made on the way is the user's alone.
        for (fs::path p = dir / c.expected; p != dir.path(); p = p.parent_path()) EXPECT_EQ(mode_of(p), 0700u) << p;
        // Only the first part of the expected path, e.g. "home", may appear in the scratch folder.
        EXPECT_EQ(dir.names(),
                  std::vector<std::string>{std::string(c.expected).substr(0, std::string(c.expected).find('/'))});
    } else {
        ASSERT_FALSE(got);
        EXPECT_EQ(got.error(), std::string("no folder for the best score (") + kNoFolder + ")");
        // On failure, no folder of any kind is made.
        EXPECT_TRUE(dir.names().empty());
    }
    EXPECT_EQ(fs::exists("/tarvik"), root_folder_before) << "a folder at the root of the file system";
}

INSTANTIATE_TEST_SUITE_P(Environments, PlayerDataDir, ::testing::ValuesIn(kFolders),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(PlayerDataDirFolders, AnExistingFolderIsUsedAsItIs)
{
    TempDir dir;
    fs::create_directories(dir / "data" / "tarvik");
    // A folder that already exists keeps its 0755 mode and its files, and is not tightened to
    // 0700.
    fs::permissions(dir / "data" / "tarvik", fs::perms(0755));
    write_file(dir / "data" / "tarvik" / "tarvik.ini", "[SECTION]\nKEY= 5\n");
    const ScopedEnv env_xdg("XDG_DATA_HOME", (dir / "data").c_str());
    const svc::Result<fs::path> got = svc::player_data_dir();
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(fs::canonical(*got), fs::canonical(dir / "data" / "tarvik"));
    EXPECT_EQ(mode_of(dir / "data" / "tarvik"), 0755u);
    EXPECT_EQ(svc_test::read_file(dir / "data" / "tarvik" / "tarvik.ini"), "[SECTION]\nKEY= 5\n");
}

TEST(PlayerDataDirFolders, AFileInTheWayMeansNoFolder)
{
    TempDir dir;
    // A regular file where the data folder should be makes creating "data/tarvik" fail with "Not a
    // directory".
    write_file(dir / "data", "not a folder");
    const ScopedEnv env_xdg("XDG_DATA_HOME", (dir / "data").c_str());
    const svc::Result<fs::path> got = svc::player_data_dir();
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(),
              "no folder for the best score (cannot make " + (dir / "data" / "tarvik").string() + ": Not a directory)");
    // The file in the way is left as it was.
    EXPECT_EQ(svc_test::read_file(dir / "data"), "not a folder");
}

}  // namespace
