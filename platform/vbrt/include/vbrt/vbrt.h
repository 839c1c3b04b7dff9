#pragma once
// The VB value rules: conversions, dates, formatting and text functions.
#include <vbrt/Convert.h>
#include <vbrt/Dates.h>
#include <vbrt/Error.h>
#include <vbrt/Format.h>
#include <vbrt/Strings.h>
