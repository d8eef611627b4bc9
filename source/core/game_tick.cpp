#include "game.hpp"

#include <bit>
#include <cstddef>
#include <cstring>
#include <vector>

namespace game {

namespace {

// The fast step packs the board into tiles of 8 × 8 cells, one 64-bit word each: byte i of a
// tile is its column i, and bit j of that byte its row j. A band is a row of tiles 8 board rows
// high. Packing reads eight cells of a row as one 8-byte word (one bit per byte), shifts it by
// the row's place in the band and ORs the band's rows together; unpacking shifts and masks the
// other way. Both run along consecutive tiles, so compilers vectorise them. In a band's array
// of tiles the bytes run along the board's columns, so the neighbours to the left or right of
// a tile's cells are the 8 bytes one byte before or after it in memory.
//
// The step is bitwise arithmetic on whole tiles: the neighbours above and below are a shift
// within each byte, those to the sides an unaligned load, and counts are kept as bit planes
// (bit planes "ones" and "twos" hold a count's bits 0 and 1 for every cell of a tile). Cells
// past the board's last column or row, when its width or height is not a multiple of 8, are
// padding: zero when packed, then given copies of the opposite edge so that the board's edge
// cells find their wrapped neighbours next to them; their results are discarded.
//
// The step's loops take their output pointers as __restrict, an extension that GCC, Clang
// and MSVC share: it tells the vectoriser that the planes do not overlap.

using Word = std::uint64_t;

// Bit 0 of every byte: row 0 of every column of a tile.
constexpr Word lowBits = 0x0101010101010101;

// A row's eight cells of a tile are read as one little-endian word: cell i in byte i.
static_assert(std::endian::native == std::endian::little);

Word loadEight(const Cell* cells)
{
    Word word;
    std::memcpy(&word, cells, sizeof word);
    return word;
}

void storeEight(Cell* cells, Word bytes)
{
    std::memcpy(static_cast<void*>(cells), &bytes, sizeof bytes);
}

// The 8 bytes that start `offset` bytes after `words`.
Word loadBytesAt(const Word* words, std::ptrdiff_t offset)
{
    Word word;
    std::memcpy(&word, reinterpret_cast<const unsigned char*>(words) + offset, sizeof word);
    return word;
}

// The shape of a packed board. Each band is stored as `stride` words: a guard word, its
// tiles, a guard word. The packed board has a guard band above and below its bands.
struct Tiling {
    std::size_t width = 0;
    std::size_t height = 0;
    std::size_t tiles = 0;     // tiles across a band
    std::size_t fullTiles = 0; // of them, those with all 8 columns on the board
    std::size_t tailCols = 0;  // the board's columns in the last tile when it is not full, else 0
    std::size_t bands = 0;
    std::size_t stride = 0;
    int lastCol = 0; // the board's last column in its tile, 0 to 7
    int lastRow = 0; // the board's last row in its band, 0 to 7
};

Tiling tilingOf(std::size_t width, std::size_t height)
{
    Tiling t;
    t.width = width;
    t.height = height;
    t.fullTiles = width / 8;
    t.tailCols = width % 8;
    t.tiles = t.fullTiles + (t.tailCols != 0 ? 1 : 0);
    t.bands = (height + 7) / 8;
    t.stride = t.tiles + 2;
    t.lastCol = static_cast<int>((width - 1) % 8);
    t.lastRow = static_cast<int>((height - 1) % 8);
    return t;
}

// Where row `row` of band rows starts: on the board, or for the rows of the last band past the
// board's end, in `spare`, which holds one row for each of them.
template <class CellType>
CellType* rowStart(const Tiling& t, CellType* board, CellType* spare, std::size_t row)
{
    return row < t.height ? board + row * t.width : spare + (row - t.height) * t.width;
}

// Packs the full tiles of a band whose rows start at r[0] … r[7].
void packTiles(std::size_t tiles, const Cell* const* r, Word* __restrict out)
{
    for (std::size_t k = 0; k < tiles; ++k) {
        const std::size_t c = 8 * k;
        out[k] = loadEight(r[0] + c) | loadEight(r[1] + c) << 1 | loadEight(r[2] + c) << 2 |
                 loadEight(r[3] + c) << 3 | loadEight(r[4] + c) << 4 |
                 loadEight(r[5] + c) << 5 | loadEight(r[6] + c) << 6 | loadEight(r[7] + c) << 7;
    }
}

// Unpacks the full tiles of a band into its rows r0 … r7, which do not overlap.
void unpackTiles(std::size_t tiles, const Word* __restrict in, Cell* __restrict r0,
                 Cell* __restrict r1, Cell* __restrict r2, Cell* __restrict r3,
                 Cell* __restrict r4, Cell* __restrict r5, Cell* __restrict r6,
                 Cell* __restrict r7)
{
    for (std::size_t k = 0; k < tiles; ++k) {
        const Word tile = in[k];
        const std::size_t c = 8 * k;
        storeEight(r0 + c, tile & lowBits);
        storeEight(r1 + c, (tile >> 1) & lowBits);
        storeEight(r2 + c, (tile >> 2) & lowBits);
        storeEight(r3 + c, (tile >> 3) & lowBits);
        storeEight(r4 + c, (tile >> 4) & lowBits);
        storeEight(r5 + c, (tile >> 5) & lowBits);
        storeEight(r6 + c, (tile >> 6) & lowBits);
        storeEight(r7 + c, (tile >> 7) & lowBits);
    }
}

// Packs the board's bands below the guard band; `spare` holds zeros for the rows past the end.
void packBoard(const Tiling& t, const Cell* board, const Cell* spare, Word* packed)
{
    for (std::size_t band = 0; band < t.bands; ++band) {
        const Cell* rows[8];
        for (std::size_t j = 0; j < 8; ++j)
            rows[j] = rowStart(t, board, spare, 8 * band + j);
        Word* const out = packed + (band + 1) * t.stride + 1;
        packTiles(t.fullTiles, rows, out);
        if (t.tailCols != 0) {
            Word tile = 0;
            for (std::size_t j = 0; j < 8; ++j) {
                const auto* bytes =
                    reinterpret_cast<const unsigned char*>(rows[j] + 8 * t.fullTiles);
                for (std::size_t i = 0; i < t.tailCols; ++i)
                    tile |= Word{bytes[i]} << (8 * i + j);
            }
            out[t.fullTiles] = tile;
        }
    }
}

// Makes the packed board wrap around. Into the padding below the board's last row go copies of
// row 0; then into the padding right of its last column, copies of column 0. Each band's left
// guard word holds the last column in its byte 7 and its right one column 0 in its byte 0; the
// guard band above holds the last row in bit 7 of every byte, the one below row 0 in bit 0.
void wrapAround(const Tiling& t, Word* packed)
{
    Word* const firstBand = packed + t.stride;
    Word* const lastBand = packed + t.bands * t.stride;
    if (t.lastRow < 7)
        for (std::size_t k = 1; k <= t.tiles; ++k)
            lastBand[k] |= (firstBand[k] & lowBits) << (t.lastRow + 1);
    for (std::size_t band = 1; band <= t.bands; ++band) {
        Word* const words = packed + band * t.stride;
        if (t.lastCol < 7)
            words[t.tiles] |= (words[1] & 0xFF) << (8 * (t.lastCol + 1));
        words[0] = words[t.tiles] << (8 * (7 - t.lastCol));
        words[t.tiles + 1] = words[1];
    }
    for (std::size_t k = 0; k < t.stride; ++k) {
        packed[k] = lastBand[k] << (7 - t.lastRow);
        packed[(t.bands + 1) * t.stride + k] = firstBand[k];
    }
}

// For `count` words of bands and the bands above and below them: the live cells above and
// below each cell (the pair, 0 to 2) and those with the cell itself (the triple, 0 to 3).
void columnSums(std::size_t count, const Word* above, const Word* here, const Word* below,
                Word* __restrict pairOnes, Word* __restrict pairTwos,
                Word* __restrict tripleOnes, Word* __restrict tripleTwos)
{
    constexpr Word highBits = lowBits << 7;
    for (std::size_t i = 0; i < count; ++i) {
        const Word cells = here[i];
        // At row j, row j - 1: from the same byte, or for row 0 from row 7 of the tile above.
        const Word up = ((cells << 1) & ~lowBits) | ((above[i] >> 7) & lowBits);
        const Word down = ((cells >> 1) & ~highBits) | ((below[i] << 7) & highBits);
        const Word ones = up ^ down;
        const Word twos = up & down;
        pairOnes[i] = ones;
        pairTwos[i] = twos;
        tripleOnes[i] = ones ^ cells;
        tripleTwos[i] = twos | (ones & cells);
    }
}

// The next state of `count` tiles and their changed cells. A cell's live neighbours are the
// triples of the columns to its left and right and the pair of its own column; the triples are
// read one byte, one column, to either side.
void stepTiles(std::size_t count, const Word* tripleOnes, const Word* tripleTwos,
               const Word* pairOnes, const Word* pairTwos, const Word* cells,
               Word* __restrict next, Word* __restrict changed)
{
    for (std::size_t i = 0; i < count; ++i) {
        const auto at = static_cast<std::ptrdiff_t>(8 * i);
        const Word leftOnes = loadBytesAt(tripleOnes, at - 1);
        const Word rightOnes = loadBytesAt(tripleOnes, at + 1);
        const Word leftTwos = loadBytesAt(tripleTwos, at - 1);
        const Word rightTwos = loadBytesAt(tripleTwos, at + 1);
        // Neighbours = ones + 2 × (carry + twos) + 4 × twosCarry, each term a bit plane.
        const Word a = leftOnes ^ rightOnes;
        const Word ones = a ^ pairOnes[i];
        const Word carry = (leftOnes & rightOnes) | (a & pairOnes[i]);
        const Word b = leftTwos ^ rightTwos;
        const Word twos = b ^ pairTwos[i];
        const Word twosCarry = (leftTwos & rightTwos) | (b & pairTwos[i]);
        // B3/S23: live next with 3 neighbours, or with 2 when live now. So the count is 2 or 3
        // (carry + twos is 1 and twosCarry 0) and its ones bit or the cell itself is set.
        const Word live = (ones | cells[i]) & (carry ^ twos) & ~twosCarry;
        next[i] = live;
        changed[i] = live ^ cells[i];
    }
}

// Clears the padding's changes, which are garbage: the columns past the last in each band's
// last tile, the rows past the last in the last band. (Their next states need no clearing:
// unpacking never writes them to the board.)
void clearPadding(const Tiling& t, Word* changed)
{
    if (t.lastCol < 7) {
        const Word columns = ~Word{0} >> (8 * (7 - t.lastCol));
        for (std::size_t band = 0; band < t.bands; ++band)
            changed[band * t.stride + t.tiles] &= columns;
    }
    if (t.lastRow < 7) {
        const Word rows = lowBits * ((Word{2} << t.lastRow) - 1);
        for (std::size_t k = 1; k <= t.tiles; ++k)
            changed[(t.bands - 1) * t.stride + k] &= rows;
    }
}

// Writes the stepped bands to the board; the rows past its end go to `spare`.
void unpackBoard(const Tiling& t, const Word* stepped, Cell* board, Cell* spare)
{
    for (std::size_t band = 0; band < t.bands; ++band) {
        Cell* rows[8];
        for (std::size_t j = 0; j < 8; ++j)
            rows[j] = rowStart(t, board, spare, 8 * band + j);
        const Word* const in = stepped + band * t.stride + 1;
        unpackTiles(t.fullTiles, in, rows[0], rows[1], rows[2], rows[3], rows[4], rows[5],
                    rows[6], rows[7]);
        if (t.tailCols != 0) {
            const Word tile = in[t.fullTiles];
            for (std::size_t j = 0; j < 8; ++j) {
                auto* bytes = reinterpret_cast<unsigned char*>(rows[j] + 8 * t.fullTiles);
                for (std::size_t i = 0; i < t.tailCols; ++i)
                    bytes[i] = static_cast<unsigned char>((tile >> (8 * i + j)) & 1);
            }
        }
    }
}

// A tile's bits rearranged so that byte j holds its row j, bit i of it column i: the 8 × 8 bit
// matrix transposed, by three exchanges of bit blocks.
Word rowsOf(Word tile)
{
    Word t = (tile ^ (tile >> 7)) & 0x00AA00AA00AA00AA;
    tile ^= t ^ (t << 7);
    t = (tile ^ (tile >> 14)) & 0x0000CCCC0000CCCC;
    tile ^= t ^ (t << 14);
    t = (tile ^ (tile >> 28)) & 0x00000000F0F0F0F0;
    tile ^= t ^ (t << 28);
    return tile;
}

// The number of set bits. std::popcount calls a library routine on the baseline instruction
// set; this counts inline.
std::size_t bitCount(Word x)
{
    x -= (x >> 1) & 0x5555555555555555;
    x = (x & 0x3333333333333333) + ((x >> 2) & 0x3333333333333333);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0F;
    return static_cast<std::size_t>((x * lowBits) >> 56);
}

// Bit j set when byte j of `word` is not zero.
unsigned nonZeroBytes(Word word)
{
    word |= word >> 4;
    word |= word >> 2;
    word |= word >> 1;
    return static_cast<unsigned>(((word & lowBits) * 0x0102040810204080) >> 56);
}

// The changed cells in scan order. Each band with changes is first laid out row by row in
// `rowBits` (row r at rowBits + r × rowBytes, byte k of it holding columns 8k to 8k + 7) while
// the changes are counted, so that the list is allocated once; then the rows are read off.
// `rowBits` has room for 8 × bands rows of rowBytes bytes, a multiple of 8, and `rowMasks` for
// one word per band.
std::vector<Coord2D> changeList(const Tiling& t, const Word* changed, std::size_t rowBytes,
                                unsigned char* rowBits, Word* rowMasks)
{
    std::size_t count = 0;
    for (std::size_t band = 0; band < t.bands; ++band) {
        const Word* const tiles = changed + band * t.stride + 1;
        unsigned char* const rows = rowBits + 8 * band * rowBytes;
        Word anyRow = 0;
        for (std::size_t k = 0; k < t.tiles; ++k) {
            if (tiles[k] == 0)
                continue;
            // A band's rows are cleared only once it is known to have changes.
            if (anyRow == 0)
                std::memset(rows, 0, 8 * rowBytes);
            const Word byRow = rowsOf(tiles[k]);
            anyRow |= byRow;
            count += bitCount(byRow);
            for (std::size_t j = 0; j < 8; ++j)
                rows[j * rowBytes + k] = static_cast<unsigned char>(byRow >> (8 * j));
        }
        rowMasks[band] = nonZeroBytes(anyRow);
    }

    std::vector<Coord2D> changes(count);
    Coord2D* write = changes.data();
    for (std::size_t band = 0; band < t.bands; ++band)
        for (Word rows = rowMasks[band]; rows != 0; rows &= rows - 1) {
            const std::size_t row = 8 * band + static_cast<std::size_t>(std::countr_zero(rows));
            const unsigned char* const bytes = rowBits + row * rowBytes;
            for (std::size_t w = 0; w < rowBytes; w += 8) {
                Word bits;
                std::memcpy(&bits, bytes + w, sizeof bits);
                for (; bits != 0; bits &= bits - 1)
                    *write++ = {static_cast<std::int32_t>(8 * w) + std::countr_zero(bits),
                                static_cast<std::int32_t>(row)};
            }
        }
    return changes;
}

} // namespace

std::vector<Coord2D> tick(const Board& current, Board& next)
{
    LIFE_ASSERT(current.width == next.width && current.height == next.height);
    if (current.width == 0 || current.height == 0)
        return {};
    const Tiling t =
        tilingOf(static_cast<std::size_t>(current.width), static_cast<std::size_t>(current.height));

    // One allocation, not cleared, as every part is written before it is read: the packed
    // board with its guard bands, six planes covering the board's bands, and the change list's
    // rows and row masks.
    const std::size_t packedWords = (t.bands + 2) * t.stride;
    const std::size_t planeWords = t.bands * t.stride;
    const std::size_t rowBytes = (t.tiles + 7) / 8 * 8;
    const std::size_t rowWords = t.bands * rowBytes;
    const auto buffer = arrays::uninitializedArray<Word>(packedWords + 6 * planeWords +
                                                         rowWords + t.bands);
    Word* const packed = buffer.get();
    Word* const pairOnes = packed + packedWords;
    Word* const pairTwos = pairOnes + planeWords;
    Word* const tripleOnes = pairTwos + planeWords;
    Word* const tripleTwos = tripleOnes + planeWords;
    Word* const stepped = tripleTwos + planeWords;
    Word* const changed = stepped + planeWords;
    Word* const rowBits = changed + planeWords;
    Word* const rowMasks = rowBits + rowWords;
    // The rows of the last band past the board's end: zeros to pack, then a place to unpack to.
    std::vector<Cell> spare((8 * t.bands - t.height) * t.width);

    packBoard(t, current.impl->data(), spare.data(), packed);
    wrapAround(t, packed);
    const Word* const bands = packed + t.stride;
    columnSums(planeWords, packed, bands, bands + t.stride, pairOnes, pairTwos, tripleOnes,
               tripleTwos);
    // The guard words' own results are not needed; leaving out the first and the last keeps
    // every read one byte to either side within the planes.
    stepTiles(planeWords - 2, tripleOnes + 1, tripleTwos + 1, pairOnes + 1, pairTwos + 1,
              bands + 1, stepped + 1, changed + 1);
    clearPadding(t, changed);
    unpackBoard(t, stepped, next.impl->data(), spare.data());
    return changeList(t, changed, rowBytes, reinterpret_cast<unsigned char*>(rowBits), rowMasks);
}

} // namespace game
