/*
 * Formats cell coordinates as text and shifts them, without folding at board edges.
 */
#include "arrays.hpp"

namespace arrays {

std::string Coord2D::toString() const
{
    return "(col: " + std::to_string(col) + ", row: " + std::to_string(row) + ")";
}

Coord2D Coord2D::operator+(std::span<const std::int32_t> rhs) const
{
    // A shorter span would be read past its end below.
    LIFE_ASSERT(rhs.size() == 2);
    return {col + rhs[0], row + rhs[1]};
}

} // namespace arrays
