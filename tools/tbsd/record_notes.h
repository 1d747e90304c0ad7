#pragma once
// What the record classes and their members do, in the author's words, for
// the reference `tbsd schema` prints. The members themselves come from the
// classes' descriptions; these notes only explain them.

#include <string>

#include "records/record_type.h"

namespace kestrova::tools {

std::string ClassNote(const std::string& storedName);
// The note of the member on the class or the nearest base that has one, else
// the note shared by every member of that name.
std::string MemberNote(const records::RecordType& type, const std::string& member);
// Classes no author writes: the app's saves and settings, and the stand-in the
// reader makes for a command of an unknown class.
bool IsInternalClass(const std::string& storedName);

}  // namespace kestrova::tools
