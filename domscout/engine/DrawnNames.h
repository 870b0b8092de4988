#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// The base labels handed out so far in a random run, in order, with a hash
// index of their ASCII-lowered forms so that the repeat check does not grow
// with the number of labels drawn.
class TDrawnNames {
public:
    void Clear();
    void Append(std::string label);
    bool ContainsIgnoringCase(std::string_view label) const;
    size_t Count() const { return names_.size(); }
    const std::string &At(size_t index) const { return names_[index]; }

private:
    std::vector<std::string> names_;
    std::unordered_set<std::string> loweredIndex_;
};
