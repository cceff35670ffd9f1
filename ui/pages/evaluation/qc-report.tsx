// The Quality Control Report of a signed evaluation: the one part of the page
// that prints. The appendix reads the register frozen at signing.
import type { QualityDeficiency, QualityEvaluation, RegisterSnapshot } from '../../client/records/monitoring';
import { groupedDigest } from '../../client/evidence/digest-text';
import { RECORD_CHANGED_LINE } from '../../client/rules/signed-report';
import { DeficiencyListing } from './deficiency-listing';
import {
  appendixRegister,
  conclusionOf,
  DIGEST_LABEL,
  longDate,
  NO_DIGEST_FOOTER,
  organizationOrDefault,
  signatureLine,
} from './evaluation-rules';

export interface QcReportProps {
  evaluation: QualityEvaluation;
  deficiencies: readonly QualityDeficiency[];
  liveRegister: RegisterSnapshot;
  organizationName: string;
  /** The stored record no longer hashes to its digest: the copy must not carry the digest as if it did. */
  recordChanged: boolean;
}

export function QcReport({ evaluation, deficiencies, liveRegister, organizationName, recordChanged }: QcReportProps) {
  const conclusion = conclusionOf(evaluation.conclusion);
  const appendix = appendixRegister(evaluation, liveRegister);
  return (
    <section id="qcreport" className="orv-card eval-report orv-print-target" aria-label="Quality Control Report">
      <header className="eval-report-header">
        <h2 className="eval-report-title">Quality Control Report</h2>
        <p className="eval-report-line">
          {organizationOrDefault(organizationName)} · Period: {evaluation.periodLabel}
        </p>
        <p className="eval-report-line">
          Framework: GAGAS 2024 (Yellow Book) — annual evaluation of the System of Quality Management
        </p>
      </header>

      <section className="eval-report-section" aria-label="Conclusion">
        <h3 className="eval-report-heading orv-ruled-heading">Conclusion</h3>
        <p className="eval-report-conclusion">
          <strong>{conclusion ? `${conclusion.label}.` : `${evaluation.conclusion ?? ''}.`}</strong>{' '}
          {conclusion?.statement ?? ''}
        </p>
        {evaluation.conclusionBasis ? (
          <p className="eval-report-basis">
            <strong>Basis: </strong>
            {evaluation.conclusionBasis}
          </p>
        ) : null}
      </section>

      <section className="eval-report-section" aria-label="Identified deficiencies">
        <h3 className="eval-report-heading orv-ruled-heading">Identified deficiencies</h3>
        <DeficiencyListing deficiencies={deficiencies} />
      </section>

      <section className="eval-report-section" aria-label="Appendix">
        <h3 className="eval-report-heading orv-ruled-heading">
          Appendix — System of Quality Management register
          {appendix.asOfSigning && evaluation.signedAt ? (
            <span className="eval-report-asof"> (as of signing, {longDate(evaluation.signedAt)})</span>
          ) : null}
        </h3>
        {appendix.groups.length === 0 ? (
          <p className="eval-none">No quality objectives recorded.</p>
        ) : (
          appendix.groups.map((group) => (
            <div key={group.key} className="eval-appendix-group">
              <div className="eval-group-label">{group.label}</div>
              <ul className="eval-objectives">
                {group.items.map(({ objective, risks }) => (
                  <li key={objective.id} className="eval-objective">
                    <p className="eval-objective-text">
                      {objective.code ? <span className="eval-code">{objective.code}</span> : null}
                      {objective.text}
                    </p>
                    {risks.length > 0 ? (
                      <ul className="eval-risks">
                        {risks.map(({ risk, responses }) => (
                          <li key={risk.id}>
                            <p className="eval-risk">Risk: {risk.description}</p>
                            {responses.length > 0 ? (
                              <ul className="eval-responses">
                                {responses.map((response) => (
                                  <li key={response.id} className="eval-response">
                                    Response: {response.description}
                                  </li>
                                ))}
                              </ul>
                            ) : null}
                          </li>
                        ))}
                      </ul>
                    ) : null}
                  </li>
                ))}
              </ul>
            </div>
          ))
        )}
      </section>

      <section className="eval-signature" aria-label="Signature">
        <p>
          I have evaluated the system of quality management for the period stated above and reached the conclusion
          documented in this report.
        </p>
        <p className="eval-signer">{evaluation.signedByName}</p>
        <p className="eval-signer-line">{signatureLine(evaluation.signedByTitle, evaluation.signedAt)}</p>
      </section>

      <footer className="eval-report-footer">
        <p className="eval-report-footer-line">Generated by Brellwick</p>
        <p className="eval-report-footer-line eval-report-digest">
          {evaluation.contentDigest === null ? (
            NO_DIGEST_FOOTER
          ) : recordChanged ? (
            RECORD_CHANGED_LINE
          ) : (
            <>
              {DIGEST_LABEL}: <span className="eval-digest">{groupedDigest(evaluation.contentDigest)}</span>
            </>
          )}
        </p>
      </footer>
    </section>
  );
}
