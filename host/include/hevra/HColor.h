// HColor lives with the other math types.
#pragma once

#include <hevra/HMath.h>
