#include "plugins/ft8/core/ft8sort.h"

#include "plugins/dsp/dsparray.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {

constexpr int kStackLeaves = 512;

// Winner of two positions (-1: none): the lower position unless the higher
// holds a strictly smaller value, as the selection sort's scan decides.
inline int winner(const float *values, int a, int b)
{
    if (a < 0)
        return b;
    if (b < 0)
        return a;
    return values[b] < values[a] ? b : a;
}

void sortInTree(float *values, int *indices, int n, int *tree, int leaves)
{
    for (int p = 0; p < leaves; ++p)
        tree[leaves + p] = p < n ? p : -1;
    for (int k = leaves - 1; k >= 1; --k)
        tree[k] = winner(values, tree[2 * k], tree[2 * k + 1]);
    auto update = [&](int p) {
        for (int k = (leaves + p) / 2; k >= 1; k /= 2)
            tree[k] = winner(values, tree[2 * k], tree[2 * k + 1]);
    };
    for (int i = 0; i + 1 < n; ++i) {
        // Every position below i is out of the tree: the root is the first
        // smallest value of positions i..n-1.
        const int m = tree[1];
        tree[leaves + i] = -1;
        if (m != i) {
            std::swap(values[i], values[m]);
            std::swap(indices[i], indices[m]);
            update(m);
        }
        update(i);
    }
}

} // namespace

void SelectionSortWithIndex(const float *src, int n, float *values, int *indices)
{
    bool nan = false;
    for (int i = 0; i < n; ++i) {
        values[i] = src[i];
        indices[i] = i;
        nan = nan || std::isnan(src[i]);
    }
    if (n < 2)
        return;
    if (nan) {
        SortWithIndex(src, n, values, indices);
        return;
    }
    int leaves = 1;
    while (leaves < n)
        leaves <<= 1;
    if (leaves <= kStackLeaves) {
        int tree[2 * kStackLeaves];
        sortInTree(values, indices, n, tree, leaves);
    } else {
        std::vector<int> tree(static_cast<size_t>(2 * leaves));
        sortInTree(values, indices, n, tree.data(), leaves);
    }
}

void SelectionArgSort(const float *src, int n, int *indices)
{
    if (n <= 0)
        return;
    if (n <= kStackLeaves) {
        float values[kStackLeaves];
        SelectionSortWithIndex(src, n, values, indices);
    } else {
        std::vector<float> values(static_cast<size_t>(n));
        SelectionSortWithIndex(src, n, values.data(), indices);
    }
}
