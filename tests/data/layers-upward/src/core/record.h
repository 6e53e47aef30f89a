/*
 * Holds a record pointing at a forward-declared view widget.
 */
#pragma once
class TViewWidget;
struct TRecord
{
    TViewWidget *View = nullptr;
};
