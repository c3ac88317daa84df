// Reads a temp file and prints every page as `jwcount-cli FILE` does, but
// by the other way through the reader and the count: the first stage of the
// reader always on a thread of its own, whatever the file's size, and the
// count made afterwards over the whole store (in two halves on a store of
// 200,000 entries or more) instead of block by block while reading. For the
// differential test (oracle/diff_test.py --driver), which holds both
// programs' output against the model.
//
//   count_driver FILE
//
// Exit status 0, or 2 when FILE cannot be read.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/Count.hpp"
#include "app/cli/CountCli.hpp"
#include "hostdata/TempReader.hpp"
#include "util/Platform.hpp"

namespace {

using namespace jw;

// The page's cells as tab-separated lines, as jwcount-cli prints them.
void AppendPage(std::string& out, const std::vector<std::vector<std::u16string>>& rows) {
    for (const auto& row : rows) {
        for (size_t c = 0; c < row.size(); ++c) {
            if (c > 0) out += '\t';
            std::string bytes = platform::Utf8Encode(row[c]);
            std::replace_if(
                bytes.begin(), bytes.end(),
                [](char ch) { return ch == '\t' || ch == '\r' || ch == '\n'; }, ' ');
            out += bytes;
        }
        out += '\n';
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: count_driver FILE\n", stderr);
        return 2;
    }
    auto data = std::make_unique<app::cli::TRunData>();
    TJGdata& JG = data->JG;
    const auto src = reader::OpenFileSource(platform::FileNameDecode(argv[1]));
    reader::ReadOptions options;
    options.threads = reader::ReadOptions::Threads::Two;
    if (!src || !reader::ReadTempSource(JG, *src, size_t{1} << 20, nullptr, {}, options)) {
        std::fprintf(stderr, "count_driver: cannot read %s\n", argv[1]);
        return 2;
    }
    JG.S_Init();
    app::TCountView& view = data->view;
    app::SetDesignState(view);
    app::CountElements(JG, view);

    std::string out;
    for (int32_t p = 1; p <= app::kPageCount; ++p) {
        out += "[Page " + std::to_string(p) + "]\n";
        AppendPage(out, app::cli::PageCells(p - 1, view, JG));
    }
    return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0
               ? 0
               : 1;
}
