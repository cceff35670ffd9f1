/*
 * Gives database tests a bridge to drive with plain SQL: the helpers build the JSON request, pass
 * it to the bridge and parse the JSON text that comes back. A command that fails throws, and
 * error_of turns the exception into text a test can compare.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "database_bridge.hpp"
#include "temp_dir.hpp"

namespace tessary::testing {

inline const std::string kDb = "sqlite:tarnwick.db";

// A bridge whose data directory is a fresh temporary folder.
class BridgeTest : public ::testing::Test {
protected:
    // The lambda captures this, not a path, so the folder is worked out each time the bridge asks
    // for it.
    explicit BridgeTest(storage::PoolSettings settings = {})
        : bridge_(std::make_unique<storage::DatabaseBridge>([this] { return std::optional(data_dir()); }, settings)) {}

    std::filesystem::path data_dir() const { return temp_ / "data"; }
    storage::DatabaseBridge& bridge() { return *bridge_; }

    nlohmann::json load(const std::string& db = kDb) {
        return nlohmann::json::parse(bridge_->load({{"db", db}}));
    }
    nlohmann::json execute(const std::string& query, nlohmann::json values = nlohmann::json::array()) {
        return nlohmann::json::parse(bridge_->execute({{"db", kDb}, {"query", query}, {"values", std::move(values)}}));
    }
    nlohmann::json select(const std::string& query, nlohmann::json values = nlohmann::json::array()) {
        return nlohmann::json::parse(bridge_->select({{"db", kDb}, {"query", query}, {"values", std::move(values)}}));
    }

    // The one-line text a command failed with, or "" when it succeeded.
    static std::string error_of(const std::function<void()>& command) {
        try {
            command();
        } catch (const std::exception& error) {
            // Only exceptions derived from std::exception become text; others pass through to the
            // test.
            return error.what();
        }
        return "";
    }

    // Declared before bridge_, so it is built first and destroyed last: the bridge is gone before
    // its folder is removed.
    TempDir temp_;
    std::unique_ptr<storage::DatabaseBridge> bridge_;
};

}  // namespace tessary::testing
