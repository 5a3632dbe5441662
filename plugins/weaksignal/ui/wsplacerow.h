#pragma once

// The group boxes of the FT8 and FT4 panels place their buttons by
// position, one row each. The places suit a small interface font; this
// gives a caption wider than its place the width it needs, so no caption is
// cut or covered.

#include <QRect>

#include <utility>
#include <vector>

class QWidget;

// Places the row's buttons: each at least its place's width and as wide as
// its caption. The buttons keep their places unless a wider caption needs
// room; they then move left only as far as the right edge (limit, about
// 292 pixels inside the right frame) requires. A row that cannot fit on one
// line even so either stays there (wrap false; the last buttons run past the
// edge) or, with wrap, goes on below: every button that does not fit starts
// a new line under the one before, from the first button's left edge.
// Returns the bottom edge (y + height) of the lowest line, for a group box
// that must grow to show it.
int WS_PlaceRow(const std::vector<std::pair<QWidget *, QRect>> &row, int limit = 292, bool wrap = false);
