// The weights of the loaded shapes' skinClusters as the table core reads
// them: each influence in its table column. Used by the model's files
// only.
#pragma once

#include "weightTableModel.h"

#include "table/WeightSource.h"

#include <map>

class weightTableModel::HostSource : public weighttable::WeightSource {
public:
    explicit HostSource(const weightTableModel& model) : m_model(model) {}
    bool read(int shape, const std::vector<int>& vertices, std::vector<double>& weights, int& count) override;
    std::vector<int> columns(int shape) override;
    // The column of each influence of the shape, looked up once.
    const std::vector<int>& columnsOf(int shape);

private:
    const weightTableModel& m_model;
    std::map<int, std::vector<int>> m_columns;
};
