#pragma once

#include "checkers/Outcome.h"

#include <span>

// What a column of a result list shows. The three lists have columns of
// their own (ColumnsOf), but a kind of column means the same in every list,
// in the window, in its exports and in its width.
enum class ResultColumn {
    Name,         // the full name; an IDN in its own script beside its ASCII form
    Length,       // of the label before the extension
    Expiry,       // when a taken name's registration ends, and why it is ending
    Reason,       // why an undecided name could not be decided
    Tries,        // how often an undecided name was asked
    RegisterHint, // "双击进行注册" on every row of the free list
    OpenSiteHint, // "双击打开网站" on every row of the taken list
    ExtrasHint,   // "右键菜单扩展功能"
    Filler,       // the last column, without a caption
};

// The columns of the list of names with verdict `holds`, left to right.
std::span<const ResultColumn> ColumnsOf(Verdict holds);
