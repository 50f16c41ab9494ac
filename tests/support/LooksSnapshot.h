#pragma once
#include <string>

// The looks tests' pictures: the running scene drawn with the software renderer into
// `dir`/`name`.png at the design size (1920 x 1080). False with the reason in `error`.
namespace testsupport {

bool saveLooks(const std::string& dir, const std::string& name, std::string* error);

}  // namespace testsupport
