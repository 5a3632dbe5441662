/*
 * Draws columns of grey values into the raster at a cursor. addColumn() writes through put(),
 * moves the cursor on and, when no further line fits the viewport, has scrollUp() shift the
 * picture.
 */
#include "textviews/hellraster.h"

#include <algorithm>
#include <cstring>

HellRaster::HellRaster() : m_pixels(std::size_t(kWidth) * kHeight, 0xff000000u) {}

void HellRaster::clear()
{
    std::fill(m_pixels.begin(), m_pixels.end(), 0xff000000u);
    m_iX = 0;
    m_iRow = 0;
    m_iY = 0;
}

void HellRaster::put(int iX, int iY, std::uint32_t uColour)
{
    // The cursor never leaves the raster; this only guards the invariant.
    if (iX >= 0 && iX < kWidth && iY >= 0 && iY < kHeight)
        m_pixels[std::size_t(iY) * kWidth + std::size_t(iX)] = uColour;
}

void HellRaster::addColumn(const Column &column, int iViewportWidth, int iViewportHeight)
{
    const int iWidth = std::min(iViewportWidth, kWidth);
    const int iHeight = std::min(iViewportHeight, kHeight);
    const int x = m_iX;
    const int y = m_iY;
    for (int j = 0; j < kColumnValues; ++j) {
        // Only the low eight bits count: 0x80 becomes 0xff808080.
        const std::uint32_t v = column[std::size_t(kColumnValues - 1 - j)] & 0xffu;
        const std::uint32_t uGrey = 0xff000000u | (v << 16) | (v << 8) | v;
        put(x, y + j, uGrey);
        put(x + 1, y + j, uGrey);
        put(x + 2, y + kColumnValues + j, uGrey);
        put(x + 3, y + kColumnValues + j, uGrey);
        if (++m_iRow >= kColumnValues) {
            m_iRow = 0;
            m_iX += 2;
        }
    }
    // Room for another four pixels is required: at width 700 the cursor wraps on reaching 696.
    if (m_iX + 4 >= iWidth) {
        m_iX = 0;
        m_iY += kLineHeight;
        if (m_iY + kLineHeight > iHeight) {
            m_iY = std::max(0, m_iY - kLineHeight);
            scrollUp();
        }
    }
}

void HellRaster::scrollUp()
{
    const std::size_t uLine = std::size_t(kLineHeight) * kWidth;
    const std::size_t uKept = m_pixels.size() - uLine;
    // Made at the first scroll: every receive window has a raster, few
    // ever show a Hell picture, and the scratch is written whole here.
    m_scratch.resize(m_pixels.size());
    std::memcpy(m_scratch.data(), m_pixels.data() + uLine, uKept * sizeof(std::uint32_t));
    std::fill(m_scratch.begin() + std::ptrdiff_t(uKept), m_scratch.end(), 0xff000000u);
    // The old picture becomes the scratch, so a pointer taken from data() before a scroll no
    // longer shows the current one.
    m_pixels.swap(m_scratch);
}
