// Shared reading helpers of the update records: typed member access that names the
// record and the member when the JSON does not fit.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace CoolFramework {

// A record that cannot be read; the text names the record and what was wrong.
class RecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace records {

nlohmann::json ParseObject(const std::string& text, const char* record);
// Absent members leave `out` unchanged; present ones must have the right type.
void Read(const nlohmann::json& j, const char* record, const char* member, std::string& out);
void Read(const nlohmann::json& j, const char* record, const char* member, int32_t& out);
void Read(const nlohmann::json& j, const char* record, const char* member, uint64_t& out);
void Read(const nlohmann::json& j, const char* record, const char* member, double& out);

} // namespace records
} // namespace CoolFramework
