#include "plugins/weaksignal/ui/wsplacerow.h"

#include <QWidget>

#include <algorithm>

namespace {

constexpr int kGap = 4; // free pixels from one button of a line to the next
constexpr int kLineGap = 2; // between two lines of a wrapped row

// The free pixels kept after button i: as many as its place leaves before
// the next one's, at most kGap.
int gapAfter(const std::vector<QRect> &places, size_t i)
{
    if (i + 1 >= places.size())
        return kGap;
    return std::max(1, std::min(kGap, places[i + 1].x() - (places[i].x() + places[i].width())));
}

// One line of the places widened to their captions: moved left from the
// right edge as far as needed, then right again so that none overlaps the
// one before it.
std::vector<QRect> oneLine(const std::vector<QRect> &places, const std::vector<QRect> &wide, int limit)
{
    std::vector<QRect> r = wide;
    for (auto i = r.size(); i-- > 0;) {
        r[i].moveLeft(std::min(r[i].x(), limit - r[i].width()));
        if (i > 0)
            limit = r[i].x() - gapAfter(places, i - 1);
    }
    int right = 0;
    for (size_t i = 0; i < r.size(); ++i) {
        r[i].moveLeft(std::max(r[i].x(), right));
        right = r[i].x() + r[i].width() + gapAfter(places, i);
    }
    return r;
}

// Lines under each other: a button that does not fit after the one before
// starts a new line at the first button's left edge (or further left, as
// far as a caption wider than the rest of the line needs).
std::vector<QRect> lines(const std::vector<QRect> &places, int limit)
{
    std::vector<QRect> r;
    const int left = places.front().x();
    int y = places.front().y();
    for (const QRect &place : places) {
        int x = r.empty() ? place.x() : std::max(place.x(), r.back().right() + 1 + kGap);
        if (!r.empty() && x + place.width() > limit) {
            y += r.back().height() + kLineGap;
            x = left;
        }
        x = std::max(0, std::min(x, limit - place.width()));
        r.push_back(QRect(x, y, place.width(), place.height()));
    }
    return r;
}

} // namespace

int WS_PlaceRow(const std::vector<std::pair<QWidget *, QRect>> &row, int limit, bool wrap)
{
    if (row.empty())
        return 0;
    std::vector<QRect> places, widened;
    for (const auto &b : row) {
        places.push_back(b.second);
        widened.push_back(QRect(b.second.x(), b.second.y(), std::max(b.second.width(), b.first->sizeHint().width()),
                                b.second.height()));
    }
    std::vector<QRect> r = oneLine(places, widened, limit);
    if (wrap && r.back().right() >= limit)
        r = lines(widened, limit);
    int bottom = 0;
    for (size_t i = 0; i < r.size(); ++i) {
        row[i].first->setGeometry(r[i]);
        bottom = std::max(bottom, r[i].y() + r[i].height());
    }
    return bottom;
}
