#pragma once

#include <functional>
#include <string_view>

#include <gtest/gtest.h>

namespace avuz::test {

// Success when the statement throws a GIFException whose message is exactly
// `expected`; otherwise a failure saying what happened instead (nothing
// thrown, another exception, another message).
::testing::AssertionResult ThrowsGIFError(const std::function<void()>& statement, const char* statementText,
                                          std::string_view expected);

} // namespace avuz::test

// EXPECT_GIF_ERROR(statement, "message"): the statement throws GIFException
// with exactly this message. Takes << like the other EXPECT_ macros.
#define EXPECT_GIF_ERROR(statement, expected)                                                                         \
  GTEST_AMBIGUOUS_ELSE_BLOCKER_                                                                                       \
  if (const ::testing::AssertionResult avuz_gif_error_ =                                                              \
          ::avuz::test::ThrowsGIFError([&] { statement; }, #statement, expected)) {                                   \
  } else                                                                                                              \
    GTEST_NONFATAL_FAILURE_(avuz_gif_error_.failure_message())
