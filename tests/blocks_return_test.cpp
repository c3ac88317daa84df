// Every page block comes back: the writer's lines, a store that read a large
// drawing (on one thread or two) and wrote many lines, and the count of it
// give back all they took from the system when they are released or go.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "app/Count.hpp"
#include "hostdata/JwwGaibu.hpp"
#include "hostdata/TLineBuffer.hpp"
#include "hostdata/TempReader.hpp"
#include "util/PageBlock.hpp"

namespace jw {
namespace {

constexpr int kEntities = 250000;  // above the count's two-halves size

// Some 6 MB (more than the four blocks that take the reader's thread) of
// plain lines with a layer, circle or text line among them.
const std::string& LargeDrawing() {
    static const std::string text = [] {
        std::string t = "\xEF\xBB\xBF";
        for (int k = 0; k < kEntities; ++k) {
            const std::string n = std::to_string(k);
            if (k % 10 == 0) t += "lc" + std::to_string(k % 9 + 1) + "\n";
            if (k % 10 == 3) {
                t += "ci " + n + " 0.5 12.25\n";
            } else if (k % 10 == 7) {
                t += "ch 0 " + n + " 1 0 \"文字" + n + "\n";
            } else {
                t += n + ".125 -3.5 100 " + n + "\n";
            }
        }
        return t;
    }();
    return text;
}

// Writes 200,000 lines through the command writer.
void WriteLines(TJGdata& d) {
    d.S_Init();
    for (int i = 0; i < 200000; ++i) {
        const double x = 0.25 * i;
        d.S_Line(x, -x, x + 1000.5, 7.0);
    }
}

// The bytes every release left behind: the store's own blocks and the
// writer's have all gone back to the system.
TEST(BlocksReturn, WriterLinesGoBackWhenTheBufferGoesOrIsReleased) {
    const size_t before = pages::MappedBytes();
    for (const bool release : {false, true}) {
        SCOPED_TRACE(release ? "released" : "destroyed");
        {
            TLineBuffer lines;
            lines.Resize(300000);
            for (size_t i = 0; i < 300000; ++i) lines.Set(i, u"  1.25 -3.5 100 0.5 line text");
            lines.Set(7, std::u16string(3000000, u'x'));  // a chunk of its own
            EXPECT_GT(pages::MappedBytes(), before + 16 * 300000);
            if (release) {
                lines.Release();
                EXPECT_EQ(pages::MappedBytes(), before);
            }
        }
        EXPECT_EQ(pages::MappedBytes(), before);
    }
}

TEST(BlocksReturn, StoreThatReadAndWroteGivesBackEveryBlock) {
    using Threads = reader::ReadOptions::Threads;
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / "jw_blocks_return.txt";
    {
        std::ofstream f(file, std::ios::binary);
        f.write(LargeDrawing().data(), static_cast<std::streamsize>(LargeDrawing().size()));
    }
    const auto fromFile = [&](TJGdata& d) { return d.OpenTempFile(file.u16string()); };
    const auto onThreads = [](Threads t) {
        return [t](TJGdata& d) {
            reader::ReadOptions o;
            o.threads = t;
            return reader::ReadTempBytes(d, LargeDrawing(), size_t{1} << 20, o);
        };
    };
    enum class End { Destroyed, DataFree, StopThenDataFree };
    struct Case {
        const char* name;
        std::function<bool(TJGdata&)> read;
        End end;
    };
    const Case cases[] = {
        {"file, destroyed", fromFile, End::Destroyed},
        {"file, StopJwwGaibu, DataFree", fromFile, End::StopThenDataFree},
        {"two threads, destroyed", onThreads(Threads::Two), End::Destroyed},
        {"one thread, DataFree", onThreads(Threads::One), End::DataFree},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = pages::MappedBytes();
        {
            auto d = std::make_unique<TJGdata>();
            ASSERT_TRUE(c.read(*d));
            ASSERT_EQ(d->EntN, kEntities);
            const size_t read = pages::MappedBytes();
            WriteLines(*d);
            ASSERT_EQ(d->t_MemN, 200000);
            EXPECT_GT(pages::MappedBytes(), read);
            if (c.end == End::StopThenDataFree) {
                d->StopJwwGaibu();
                EXPECT_EQ(pages::MappedBytes(), read);  // the lines written, all of them
            }
            if (c.end != End::Destroyed) {
                d->DataFree();
                EXPECT_EQ(pages::MappedBytes(), before);
            }
        }
        EXPECT_EQ(pages::MappedBytes(), before);
    }
    std::filesystem::remove(file);
}

// The count's grids, in one pass or two halves, and the counts made while
// the store was read.
TEST(BlocksReturn, CountsGiveBackTheirGrids) {
    TJGdata d;
    ASSERT_TRUE(d.ReadTempText(LargeDrawing()));
    const size_t before = pages::MappedBytes();
    {
        app::TCountView view;
        app::SetDesignState(view);
        app::CountElements(d, view);
        EXPECT_EQ(view.SG[0].Cells(1, 289), u"200000");  // the lines' total
    }
    EXPECT_EQ(pages::MappedBytes(), before);
    {
        app::TStoreCount counted;
        counted.Follow(d);
    }
    EXPECT_EQ(pages::MappedBytes(), before);
}

}  // namespace
}  // namespace jw
