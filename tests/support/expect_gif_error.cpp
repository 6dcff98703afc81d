/*
 * Implements the check behind EXPECT_GIF_ERROR. ThrowsGIFError runs the statement and succeeds
 * only when it throws a GIFException whose message is exactly the expected one. Every other
 * outcome becomes a failure text that starts with the expected line and then describes what
 * happened. TypeName demangles the type of any other std::exception for that text.
 */
#include "support/expect_gif_error.h"

#include <cxxabi.h>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <typeinfo>

#include "common/gif_exception.h"

namespace avuz::test {

namespace {

std::string TypeName(const std::type_info& type) {
  int status = 0;
  // The demangler returns malloc'd memory, released by the unique_ptr through std::free. On a
  // nonzero status or a null result, the raw type name is used instead.
  const std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                         &std::free);
  return status == 0 && name ? name.get() : type.name();
}

} // namespace

::testing::AssertionResult ThrowsGIFError(const std::function<void()>& statement, const char* statementText,
                                          std::string_view expected) {
  const std::string wanted = "Expected: " + std::string(statementText) + " throws GIFException \"" +
                             std::string(expected) + "\"\n  Actual: ";
  try {
    statement();
  } catch (const GIFException& error) {
    // Comparison is exact and case-sensitive; a longer or shorter message fails.
    if (error.what() == expected)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wanted << "it throws GIFException \"" << error.what() << "\"";
  } catch (const std::exception& error) {
    return ::testing::AssertionFailure() << wanted << "it throws " << TypeName(typeid(error)) << " \"" << error.what()
                                         << "\"";
  } catch (...) {
    return ::testing::AssertionFailure() << wanted << "it throws something that is not a std::exception";
  }
  return ::testing::AssertionFailure() << wanted << "it throws nothing";
}

} // namespace avuz::test
