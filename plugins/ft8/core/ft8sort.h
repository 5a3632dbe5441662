#pragma once

// The ascending sort of dsparray's SortWithIndex and ArgSort (a selection
// sort: each step takes the first smallest value left and swaps it into
// place), to the same values and the same index order, ties included, in
// n log n steps instead of n^2: a tournament tree over the positions finds
// each step's first smallest value. The decoder's candidate order and the
// OSD's bit order depend on how ties fall, so the order is the selection
// sort's, not another sort's. Values with a NaN go to the selection sort
// itself, whose scan order decides where a NaN lands.

void SelectionSortWithIndex(const float *src, int n, float *values, int *indices);
void SelectionArgSort(const float *src, int n, int *indices);
