// The paper copy of the year's plan: planned against performed, no buttons.
import type { QualityPlanItem } from '../../client/records/quality';
import { emptyPlanTitle, printedRow, summaryLine } from './plan-rules';

export function PlanPrint({ heading, year, items }: { heading: string; year: number; items: QualityPlanItem[] }) {
  const summary = summaryLine(items);
  return (
    <section className="orv-print-target plan-print" aria-hidden="true">
      <h1 className="plan-print-title">{heading}</h1>
      <p className="plan-print-subtitle">Planned vs. performed</p>
      {items.length === 0 ? (
        <p>{emptyPlanTitle(year)}</p>
      ) : (
        <>
          <p className="plan-print-summary">{summary.text}</p>
          <table className="plan-print-table">
            <thead>
              <tr>
                <th>Activity</th>
                <th>Category</th>
                <th>Owner</th>
                <th>Target</th>
                <th>Performed</th>
              </tr>
            </thead>
            <tbody>
              {items.map((item) => {
                const row = printedRow(item);
                return (
                  <tr key={item.id}>
                    <td>{row.activity}</td>
                    <td>{row.category}</td>
                    <td>{row.owner}</td>
                    <td>{row.target}</td>
                    <td>{row.performed}</td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        </>
      )}
    </section>
  );
}
