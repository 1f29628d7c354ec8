/*
 * Holds the tabulated skin coefficient blocks indexed by albedo, the matching albedo values, and
 * the positive half of a 32-point Gauss-Legendre quadrature rule with its weights.
 */
#include "skin/skin_tables.h"

namespace hevra::skin {

// Albedo 0 reflects nothing: zero-initialised storage.
const SkinTable SkinData_000 = {};

// Entry i of SkinData pairs with SkinAlbedo[i]. Both arrays run in ascending albedo from 0 to 1.
const SkinTable* const SkinData[kSkinTables] = {&SkinData_000, &SkinData_010, &SkinData_050, &SkinData_075,
                                                &SkinData_090, &SkinData_099, &SkinData_100};

const double SkinAlbedo[kSkinTables] = {0.0, 0.1, 0.5, 0.75, 0.9, 0.99, 1.0};

// 32-point Gauss-Legendre rule, positive half, six significant digits.
const double Gauss_nodes[kGaussPoints] = {
    0.0483077, 0.144472, 0.239287, 0.331869, 0.421351, 0.5069,   0.587716, 0.663044,
    0.732182,  0.794484, 0.849368, 0.896321, 0.934906, 0.964762, 0.985612, 0.997264,
};

const double Gauss_weights[kGaussPoints] = {
    0.0965401, 0.0956387, 0.0938444, 0.0911739, 0.0876521, 0.0833119, 0.0781939, 0.0723458,
    0.0658222, 0.0586841, 0.0509981, 0.0428359, 0.0342739, 0.0253921, 0.0162744, 0.00701861,
};

}  // namespace hevra::skin
