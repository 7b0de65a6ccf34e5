#pragma once
// Records the message boxes a test provokes instead of showing them, answers
// each as the given button would, and puts the previous handler back.

#include "platform/base/System.h"

#include <string>
#include <string_view>
#include <vector>

namespace velmora::test {

class MessageBoxRecorder {
public:
    explicit MessageBoxRecorder(int answer = 1)
        : m_previous(SetMessageBoxHandler([this, answer](std::string_view, std::string_view text, MessageBoxKind) {
              texts.emplace_back(text);
              return answer;
          })) {}
    ~MessageBoxRecorder() { SetMessageBoxHandler(m_previous); }
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    std::vector<std::string> texts;

private:
    MessageBoxHandler m_previous;
};

} // namespace velmora::test
