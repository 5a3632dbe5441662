#pragma once

#include <array>
#include <cstdint>
#include <vector>

// The Hellschreiber picture of a receive window: columns of 28 grey values
// laid into a fixed 2048 x 1024 raster of 32-bit RGB pixels. Each column is
// drawn twice, two pixels wide, the second copy 28 rows lower and two pixels
// to the right; the columns advance by two pixels, a line is 56 rows high,
// a full viewport scrolls the picture up by one line. The viewport only
// decides where lines wrap and when the picture scrolls, capped to the
// raster, so no pixel is ever written outside it. No painting here.
class HellRaster
{
public:
    static constexpr int kWidth = 2048;
    static constexpr int kHeight = 1024;
    static constexpr int kColumnValues = 28;
    static constexpr int kLineHeight = 2 * kColumnValues;
    using Column = std::array<std::uint32_t, kColumnValues>;

    HellRaster();

    // Adds a column (value 0 is the bottom of the column) for a viewport of
    // that size, then wraps the line and scrolls as the viewport requires.
    void addColumn(const Column &column, int iViewportWidth, int iViewportHeight);
    // All black, back at the top left.
    void clear();

    int x() const { return m_iX; }
    int y() const { return m_iY; }
    int row() const { return m_iRow; }
    std::uint32_t pixel(int iX, int iY) const { return m_pixels[std::size_t(iY) * kWidth + std::size_t(iX)]; }
    // Rows of kWidth pixels, 0xffRRGGBB.
    const std::uint32_t *data() const { return m_pixels.data(); }
    std::uint32_t *data() { return m_pixels.data(); }

private:
    void put(int iX, int iY, std::uint32_t uColour);
    void scrollUp();

    std::vector<std::uint32_t> m_pixels;
    std::vector<std::uint32_t> m_scratch; // empty until the first scroll
    int m_iX = 0;
    int m_iRow = 0;
    int m_iY = 0;
};
