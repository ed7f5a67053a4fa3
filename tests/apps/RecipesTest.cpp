// Follows every recipe in docs/recipes on a copy of content/, block by block, as a reader would:
// `sh` blocks run from the top of the copy (with `kora` on the path), `json FILE WHERE append|set`
// blocks change a content file, `cpp FILE` blocks must be the file's text (or a piece of it). A
// recipe that stops matching the game fails here.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// One fenced block of a recipe. The first word of `info` picks the helper that Follow hands the
// block to; `line` only serves to locate a failure in its message.
struct Block {
    std::string info;  // what follows the opening fence
    std::string text;
    int line = 0;
};

// A file that can't be opened reads as an empty string, with no error of its own; ChangeJson then
// reports it as not JSON.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Only backticks in the first column count as a fence, so an indented fence is plain text. Inside
// a block, such a line closes it whatever follows the backticks. A block still open at the end of
// the file is returned too.
std::vector<Block> FencedBlocks(const std::string& markdown) {
    std::vector<Block> blocks;
    std::istringstream in(markdown);
    std::string line;
    Block* open = nullptr;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        if (line.rfind("```", 0) == 0) {
            if (open) {
                open = nullptr;
            } else {
                blocks.push_back({line.substr(3), "", n});
                // The pointer stays good because nothing is pushed while a block is open: the
                // vector can only move its elements once `open` is null again.
                open = &blocks.back();
            }
        } else if (open) {
            open->text += line + "\n";
        }
    }
    return blocks;
}

std::vector<std::string> Words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// "/objects/[name=Traffic]/components/[type=Kora_TrafficPooling]/trafficCars": keys, list
// positions, and list elements picked by their "name" or "type".
Json* Walk(Json& root, const std::string& where, std::string& error) {
    // The result points into `root`, so callers edit the document through it. On failure it is
    // null and `error` holds the reason.
    Json* at = &root;
    std::stringstream parts(where);
    for (std::string token; std::getline(parts, token, '/');) {
        // The leading slash yields an empty token, skipped here; an empty path therefore gives the
        // root itself.
        if (token.empty()) continue;
        static const std::regex pick(R"(\[(name|type)=(.+)\])");
        std::smatch m;
        if (std::regex_match(token, m, pick)) {
            if (!at->is_array()) return error = token + ": not a list", nullptr;
            Json* found = nullptr;
            // The first match wins. An element without the field compares as "", which the
            // pattern's non-empty value never equals.
            for (auto& element : *at)
                if (element.is_object() && element.value(m[1].str(), "") == m[2].str()) {
                    found = &element;
                    break;
                }
            if (!found) return error = token + ": no such element", nullptr;
            at = found;
        } else if (at->is_array()) {
            // Positions count from 0: in a list of three, "2" is the last element and "3" is an
            // error.
            const size_t index = std::stoul(token);
            if (index >= at->size()) return error = token + ": past the end of the list", nullptr;
            at = &(*at)[index];
        } else if (at->is_object()) {
            // Checked first because operator[] on a mutable object would insert a missing key as
            // null.
            if (!at->contains(token)) return error = token + ": no such key", nullptr;
            at = &(*at)[token];
        } else {
            return error = token + ": neither a list nor an object", nullptr;
        }
    }
    return at;
}

class RecipesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's copy.
        copy = fs::temp_directory_path() / ("kora-recipes-" + std::to_string(::getpid()));
        fs::remove_all(copy);
    }
    void TearDown() override { fs::remove_all(copy); }

    void Follow(const fs::path& recipe) {
        // Each recipe starts from fresh content, while the blocks within it build on one another's
        // changes.
        fs::remove_all(copy);
        fs::create_directories(copy);
        fs::copy(fs::path(KORA_SOURCE_DIR) / "content", copy / "content", fs::copy_options::recursive);
        for (const Block& b : FencedBlocks(ReadFile(recipe))) {
            SCOPED_TRACE(recipe.filename().string() + ":" + std::to_string(b.line) + " (" + b.info + ")");
            const auto words = Words(b.info);
            if (words.empty()) continue;
            if (words[0] == "sh") RunShell(b.text);
            else if (words[0] == "json") ChangeJson(words, b.text);
            else if (words[0] == "cpp") MatchSource(words, b.text);
            // An ASSERT in a helper only leaves that helper, so the failure has to be looked for
            // here before the next block runs.
            if (HasFatalFailure() || HasFailure()) return;
        }
    }

    void RunShell(const std::string& commands) {
        const fs::path script = copy / "step.sh";
        // The temporary stream closes at the end of the statement, so the script is complete
        // before the shell reads it. `set -e` stops it at a failing command instead of letting a
        // later success hide it.
        std::ofstream(script) << "set -e\n" << commands;
        const std::string exeDir = fs::path(KORA_EXE).parent_path().string();
        const std::string command = "cd '" + copy.string() + "' && PATH='" + exeDir + "':\"$PATH\" KORA_CONTENT_DIR='" +
                                    (copy / "content").string() + "' sh step.sh > step.log 2>&1";
        const int status = std::system(command.c_str());
        // std::system returns a wait status, not an exit code; a shell killed by a signal counts
        // as failed.
        const bool passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        EXPECT_TRUE(passed)
            << "the commands failed:\n" << commands << "--- their output, last part:\n" << Tail(copy / "step.log");
    }

    // The file is written only at the end, so a failed check leaves it as it was. `info` is split
    // at white space: a selector such as [name=Big Car] would make five words and be refused.
    void ChangeJson(const std::vector<std::string>& words, const std::string& text) {
        ASSERT_EQ(words.size(), 4u) << "expected: json FILE WHERE append|set";
        const fs::path file = copy / words[1];
        Json doc = Json::parse(ReadFile(file), nullptr, false);
        ASSERT_FALSE(doc.is_discarded()) << file << " is not JSON";
        const Json value = Json::parse(text, nullptr, false);
        ASSERT_FALSE(value.is_discarded()) << "the block is not JSON:\n" << text;
        std::string error;
        if (words[3] == "append") {
            Json* list = Walk(doc, words[2], error);
            ASSERT_TRUE(list) << words[2] << ": " << error;
            ASSERT_TRUE(list->is_array()) << words[2] << " is not a list";
            list->push_back(value);
        } else {
            ASSERT_EQ(words[3], "set");
            // "/objects/0/name" splits into the parent "/objects/0" and the key "name".
            const size_t slash = words[2].rfind('/');
            Json* parent = Walk(doc, words[2].substr(0, slash), error);
            ASSERT_TRUE(parent) << words[2] << ": " << error;
            const std::string key = words[2].substr(slash + 1);
            // `set` replaces an existing key of an object; a misspelt key fails here instead of
            // being added.
            ASSERT_TRUE(parent->is_object() && parent->contains(key)) << words[2] << ": nothing to set there";
            (*parent)[key] = value;
        }
        // ordered_json keeps the keys in the order they were read.
        std::ofstream(file) << doc.dump(2) << "\n";
    }

    static void MatchSource(const std::vector<std::string>& words, const std::string& text) {
        ASSERT_EQ(words.size(), 2u) << "expected: cpp FILE";
        // Compared with the source tree, not the copy. The match is exact, down to indentation and
        // the newline ending the block's last line.
        const std::string source = ReadFile(fs::path(KORA_SOURCE_DIR) / words[1]);
        EXPECT_NE(source.find(text), std::string::npos) << words[1] << " no longer reads as the recipe shows it";
    }

    static std::string Tail(const fs::path& log) {
        const std::string all = ReadFile(log);
        return all.size() > 3000 ? all.substr(all.size() - 3000) : all;
    }

    fs::path copy;
};

TEST_F(RecipesTest, EveryRecipeWorksOnACopyOfTheContent) {
    const fs::path docs = fs::path(KORA_SOURCE_DIR) / "docs";
    const std::string index = ReadFile(docs / "README.md");
    std::vector<fs::path> recipes;
    for (const auto& e : fs::directory_iterator(docs / "recipes"))
        if (e.path().extension() == ".md") recipes.push_back(e.path());
    // Directory order is unspecified; sorting makes runs follow the recipes in the same order.
    std::sort(recipes.begin(), recipes.end());
    // Without this, an empty folder would pass with nothing tested.
    ASSERT_FALSE(recipes.empty());
    for (const fs::path& recipe : recipes) {
        SCOPED_TRACE(recipe.filename().string());
        EXPECT_NE(index.find("recipes/" + recipe.filename().string()), std::string::npos) << "not listed in docs/README.md";
        Follow(recipe);
    }
}

}  // namespace
