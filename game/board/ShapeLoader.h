#pragma once
// The shape table "properties\shapes.xml": for each shape id the names of
// its picture, its hole, its border and its mask, read once when loading
// has completed.

#include <string>

namespace tg {

// Table "shape", columns "id", "image", "hole", "border", "mask".
constexpr const char* kShapesFile = "properties\\shapes.xml";

// Reads the table (kShapesFile, or another file for tests). The table
// counts as read from here on, even when reading fails; a second call reads
// the file afresh. Failures and repeated ids are reported in message boxes
// with caption "Message"; the first row of an id wins, a row with id -1 is
// skipped.
void ShapeLoader_LoadShapes();
void ShapeLoader_LoadShapes(const std::string& path);

// The column's value for the id; empty when the id has no row. Before the
// table was read: empty, after the box "Call ShapeLoader_LoadShapes first!"
// (shown once, however often it is asked).
std::string GetShapeImageName(int id);
std::string GetShapeMaskName(int id);
std::string GetShapeBorderName(int id);
std::string GetShapeHoleName(int id);

// Forgets the table, as before start-up (for tests).
void ShapeLoader_Reset();

}  // namespace tg
