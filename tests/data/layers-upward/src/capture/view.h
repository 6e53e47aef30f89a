/*
 * Declares an empty view widget type deriving from QWidget.
 */
#pragma once
class TViewWidget : public QWidget
{
};
