#pragma once

// Peak finding and sorting over plain arrays. Ranges are inclusive:
// [from, to]. No allocation except ArgSort's internal copy.

// Sum of i * values[i] over the sum of values[i]; 0 when that sum is not
// above 0 or the range is empty.
float Centroid(const float *values, int from, int to);

// Index of the largest value, the first of equal maxima; from for an empty range.
int ArgMax(const float *values, int from, int to);

// Strongest strict local maximum strictly between start and end (either
// direction), above -200; -1 when there is none.
int FindStrongestLocalPeak(const float *values, int start, int end);

// ArgMax refined by the two neighbours (each taken as 0 when below the
// peak minus the mean of the rest of the range). The caller guarantees that
// values[b - 1] and values[b + 1] exist.
float ArgMaxInterpolated(const float *values, int from, int to);

// Ascending selection sorts; on equal values the first one found moves.
void SortWithIndex(const float *src, int n, float *values, int *indices);
void ArgSort(const float *src, int n, int *indices);
void SortInPlace(double *values, int n);
