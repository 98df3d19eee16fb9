#pragma once

#include <cstddef>
#include <string_view>

// A described text as the null-terminated UTF-16 string Win32 calls take. The form's and the
// board's texts are all far shorter than its room.
class WideText {
public:
    explicit WideText(std::u16string_view text)
    {
        const std::size_t length = text.copy(characters, capacity - 1);
        characters[length] = u'\0';
    }
    const wchar_t *get() const { return reinterpret_cast<const wchar_t *>(characters); }

private:
    static constexpr std::size_t capacity = 64;
    char16_t characters[capacity];
};
