#pragma once
// The hinge box's field table: every key of its record, once.
#include <span>

#include "studio/generators/fields/field_table.h"
#include "studio/generators/hinge-box/params.h"

namespace corvane::hingebox {

// In the order the record is stored.
std::span<const fields::Field<BoxParams>> box_fields();

}  // namespace corvane::hingebox
