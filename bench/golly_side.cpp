// The side-by-side with Golly, driven by bench/vs-golly. It has three commands:
//
//   golly_side soup SEED WIDTH HEIGHT OUT      writes a random board (each cell live with
//                                              probability one half, the same for the same
//                                              seed) as RLE with the torus rule of its size
//   golly_side run IN GENERATIONS OUT          reads an RLE board, steps it with game::tick,
//                                              writes the final board as RLE and prints the
//                                              time taken by the steps alone
//   golly_side compare OURS GOLLY              checks that the board written by `run` and the
//                                              one written by bgolly are the same, cell for cell
//
// The boards are tori given by the rule "B3/S23:TW,H" of the RLE header. Golly writes only the
// bounding box of the live cells, and no position; on a bounded grid the box is the plain
// least and greatest column and row of the live cells in grid coordinates, and the grid's top
// left cell is where a pattern with the grid's size in its header was placed. So its top left
// corner is the least live column and row of the same board written in full.

#include "game.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

using game::Board;

// An RLE pattern: its box of `cells` and the torus given by its rule.
struct Pattern {
    Board cells;
    std::int32_t torusWidth = 0;
    std::int32_t torusHeight = 0;
};

[[noreturn]] void fail(const std::string& message)
{
    throw std::runtime_error(message);
}

std::string rule(std::int32_t width, std::int32_t height)
{
    return "B3/S23:T" + std::to_string(width) + "," + std::to_string(height);
}

Pattern readRle(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        fail("cannot read " + path);
    // Comment lines (#…) and blank lines may come before the header.
    std::string line;
    do {
        if (!std::getline(in, line))
            fail(path + ": no RLE header");
    } while (line.empty() || line[0] == '#');
    int width = 0, height = 0, torusWidth = 0, torusHeight = 0;
    const auto ruleAt = line.find(":T");
    if (std::sscanf(line.c_str(), " x = %d , y = %d", &width, &height) != 2 ||
        ruleAt == std::string::npos ||
        std::sscanf(line.c_str() + ruleAt, ":T%d,%d", &torusWidth, &torusHeight) != 2)
        fail(path + ": not an RLE header with a torus rule: " + line);
    if (width < 0 || height < 0 || width > torusWidth || height > torusHeight)
        fail(path + ": the box does not fit the torus: " + line);

    Pattern pattern{game::createGameData(width, height, false), torusWidth, torusHeight};
    std::ostringstream body;
    body << in.rdbuf();
    std::int32_t col = 0, row = 0, run = 0;
    for (const char c : body.str()) {
        if (c >= '0' && c <= '9') {
            run = run * 10 + (c - '0');
            continue;
        }
        const std::int32_t count = run == 0 ? 1 : run;
        run = 0;
        if (c == 'b' || c == 'o') {
            if (col + count > width || row >= height)
                fail(path + ": a run leaves the box");
            for (std::int32_t i = 0; i < count; ++i, ++col)
                pattern.cells(col, row) = c == 'o';
        } else if (c == '$') {
            row += count;
            col = 0;
        } else if (c == '!') {
            return pattern;
        } else if (c != '\n' && c != '\r' && c != ' ') {
            fail(path + ": unexpected character in RLE: " + std::string(1, c));
        }
    }
    fail(path + ": RLE without its closing '!'");
}

// Writes the whole board, its box being the torus itself.
void writeRle(const std::string& path, const Board& board)
{
    std::string body;
    std::size_t lineStart = 0;
    auto put = [&](std::int32_t count, char symbol) {
        const std::string item = (count > 1 ? std::to_string(count) : "") + symbol;
        if (body.size() - lineStart + item.size() > 70) {
            body += '\n';
            lineStart = body.size();
        }
        body += item;
    };
    std::int32_t pendingRows = 0;
    for (std::int32_t row = 0; row < board.height; ++row) {
        if (row > 0)
            ++pendingRows;
        std::int32_t col = 0;
        while (col < board.width) {
            const bool live = board(col, row);
            std::int32_t end = col;
            while (end < board.width && bool(board(end, row)) == live)
                ++end;
            // A row's trailing dead cells are left out, as RLE allows.
            if (live || end < board.width) {
                if (pendingRows > 0)
                    put(pendingRows, '$');
                pendingRows = 0;
                put(end - col, live ? 'o' : 'b');
            }
            col = end;
        }
    }
    std::ofstream out(path);
    out << "x = " << board.width << ", y = " << board.height
        << ", rule = " << rule(board.width, board.height) << '\n'
        << body << "!\n";
    if (!out)
        fail("cannot write " + path);
}

int soup(std::uint32_t seed, std::int32_t width, std::int32_t height, const std::string& out)
{
    std::mt19937 random(seed);
    std::bernoulli_distribution live(0.5);
    Board board = game::createGameData(width, height, false);
    for (game::Cell& cell : *board.impl)
        cell = live(random);
    writeRle(out, board);
    return 0;
}

int run(const std::string& in, long generations, const std::string& out)
{
    const Pattern pattern = readRle(in);
    if (pattern.cells.width != pattern.torusWidth || pattern.cells.height != pattern.torusHeight)
        fail(in + ": the pattern must fill its torus");
    Board current = pattern.cells;
    Board next = game::createGameData(current.width, current.height, false);
    std::size_t changes = 0;
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t startCpu = std::clock();
    for (long generation = 0; generation < generations; ++generation) {
        changes += game::tick(current, next).size();
        std::swap(current, next);
    }
    const double cpu = static_cast<double>(std::clock() - startCpu) / CLOCKS_PER_SEC;
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    writeRle(out, current);
    // The line the script reads: wall and processor seconds of the steps alone.
    std::printf("steps %.6f %.6f\n", wall.count(), cpu);
    std::printf("%ld generations in %.3f s wall, %.3f s processor (%.3f us each), %zu changes "
                "in all\n",
                generations, wall.count(), cpu, 1e6 * cpu / static_cast<double>(generations),
                changes);
    return 0;
}

int compare(const std::string& oursPath, const std::string& gollyPath)
{
    const Pattern ours = readRle(oursPath);
    const Pattern golly = readRle(gollyPath);
    if (ours.torusWidth != golly.torusWidth || ours.torusHeight != golly.torusHeight)
        fail("the two patterns are on different tori");
    const Board& board = ours.cells;
    std::int32_t minCol = board.width, minRow = board.height, maxCol = -1, maxRow = -1;
    long live = 0;
    for (std::int32_t row = 0; row < board.height; ++row)
        for (std::int32_t col = 0; col < board.width; ++col)
            if (board(col, row)) {
                ++live;
                minCol = std::min(minCol, col);
                maxCol = std::max(maxCol, col);
                minRow = std::min(minRow, row);
                maxRow = std::max(maxRow, row);
            }
    const std::int32_t boxWidth = live > 0 ? maxCol - minCol + 1 : 0;
    const std::int32_t boxHeight = live > 0 ? maxRow - minRow + 1 : 0;
    std::printf("ours: %ld live cells in a %d x %d box at (%d, %d); golly: a %d x %d box\n",
                live, boxWidth, boxHeight, live > 0 ? minCol : 0, live > 0 ? minRow : 0,
                golly.cells.width, golly.cells.height);
    bool same = golly.cells.width == boxWidth && golly.cells.height == boxHeight;
    for (std::int32_t row = 0; same && row < boxHeight; ++row)
        for (std::int32_t col = 0; same && col < boxWidth; ++col)
            same = bool(golly.cells(col, row)) == bool(board(minCol + col, minRow + row));
    if (!same) {
        std::printf("DIFFERENT: the boards disagree\n");
        return 1;
    }
    // A box as large as the torus leaves no freedom of position: the check is then absolute.
    const bool wholeTorus = boxWidth == ours.torusWidth && boxHeight == ours.torusHeight;
    std::printf("identical: every cell agrees%s\n",
                wholeTorus ? " (the box is the whole torus)" : "");
    return 0;
}

void usage()
{
    std::fputs("usage: golly_side soup SEED WIDTH HEIGHT OUT\n"
               "       golly_side run IN GENERATIONS OUT\n"
               "       golly_side compare OURS GOLLY\n",
               stderr);
}

} // namespace

int main(int argc, char** argv)
{
    try {
        const std::string command = argc > 1 ? argv[1] : "";
        if (command == "soup" && argc == 6)
            return soup(static_cast<std::uint32_t>(std::stoul(argv[2])), std::stoi(argv[3]),
                        std::stoi(argv[4]), argv[5]);
        if (command == "run" && argc == 5)
            return run(argv[2], std::stol(argv[3]), argv[4]);
        if (command == "compare" && argc == 4)
            return compare(argv[2], argv[3]);
        usage();
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "golly_side: %s\n", e.what());
        return 1;
    }
}
