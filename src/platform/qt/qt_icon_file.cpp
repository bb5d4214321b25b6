/*
 * Saves the icon image as a PNG, starting Qt first; returns what the save reports.
 */
#include "qt_backend.h"
#include "qt_icon.h"

namespace bw {

bool SaveIconPng(const std::string& path) {
    EnsureQtApplication();
    return BrennwerkIconImage().save(QString::fromStdString(path), "PNG");
}

}  // namespace bw
