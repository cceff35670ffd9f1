// The packet itself: the one part of the page that prints, over as many
// sheets as it takes.
import { memo, type ReactNode } from 'react';
import { AttachmentCheckMark as EvidenceCheck } from '../../kit/attachments';
import { groupedDigest } from '../../client/evidence/digest-text';
import { SUMS_FILE_NAME } from '../../client/records/attachments';
import { sectionLabels } from '../independence/display';
import {
  organizationOrDefault,
  policyReviewLine,
  sectionTitles,
  type Packet,
  type PacketData,
} from './packet-rules';

export interface PacketDocumentProps {
  packet: Packet;
  settings: PacketData['settings'];
  periodText: string;
  preparedOn: string;
  /** "Content digest (SHA-256): …"; null to leave the line out. */
  digestLine: string | null;
}

function Section({ number, title, children }: { number: number; title: string; children?: ReactNode }) {
  return (
    <section className="packet-section" aria-label={title}>
      <h3 className="packet-heading orv-ruled-heading">
        {number} · {title}
      </h3>
      {children}
    </section>
  );
}

/** A table; `grouped` when the children are row groups of their own (<tbody>), each kept whole on a sheet. */
function Table({ heads, children, grouped = false }: { heads: string[]; children: ReactNode; grouped?: boolean }) {
  return (
    <table className="packet-table">
      <thead>
        <tr>
          {heads.map((head) => (
            <th key={head}>{head}</th>
          ))}
        </tr>
      </thead>
      {grouped ? children : <tbody>{children}</tbody>}
    </table>
  );
}

const Sub = ({ children }: { children: ReactNode }) => <h4 className="packet-subheading">{children}</h4>;
const None = ({ children }: { children: ReactNode }) => <p className="packet-none">{children}</p>;

export function PacketDocument({ packet, settings, periodText, preparedOn, digestLine }: PacketDocumentProps) {
  return (
    <article id="packet" className="orv-card packet orv-print-target" aria-label="Peer Review Packet">
      <div className="packet-column">
        <header className="packet-header">
          <h2 className="packet-title">Peer Review Packet</h2>
          <p>
            {organizationOrDefault(settings.organizationName)} · Prepared {preparedOn}
          </p>
          {settings.organizationHead.trim() !== '' && <p>Audit organization head: {settings.organizationHead}</p>}
          {periodText.trim() !== '' && <p className="packet-period">Period covered: {periodText}</p>}
          <p>Framework: GAGAS 2024 (Yellow Book) — risk-based System of Quality Management</p>
          {digestLine !== null && <p className="packet-digest">{digestLine}</p>}
        </header>
        <PacketSections packet={packet} preparedOn={preparedOn} />
      </div>
    </article>
  );
}

/**
 * Every section and the footer: drawn again only for another packet, not when
 * the header's digest line or the signed-evaluation check comes in, which in a
 * large shop would redraw tens of thousands of elements for one line.
 */
const PacketSections = memo(function PacketSections({ packet, preparedOn }: { packet: Packet; preparedOn: string }) {
  const titles = sectionTitles(packet.windowStart, packet.windowEnd);
  return (
    <>
      <Section number={1} title={titles[0]!}>
        <p>{packet.sqm.summary}</p>
        {packet.sqm.objectives.length > 0 && (
          <ul className="packet-bullets">
            {packet.sqm.objectives.map((objective) => (
              <li key={objective.id}>
                {objective.code && <span className="packet-code">{objective.code}</span>}
                {objective.text}
                <span className="packet-muted"> — {objective.riskCount} risk(s)</span>
              </li>
            ))}
          </ul>
        )}
      </Section>

      <Section number={2} title={titles[1]!}>
        {packet.policies.length === 0 ? (
          <None>No written policies recorded.</None>
        ) : (
          packet.policies.map((policy) => (
            <div key={policy.id} className="packet-policy">
              <p className="orv-keep-with-next">
                {policy.code && <span className="packet-code">{policy.code}</span>}
                <strong>{policy.title}</strong>
                <span className="packet-small packet-muted"> · {policyReviewLine(policy)}</span>
              </p>
              <p className="packet-body">{policy.body}</p>
            </div>
          ))
        )}
      </Section>

      <Section number={3} title={titles[2]!}>
        <Table heads={['Auditor', 'Role', 'Total CPE', 'Government', 'Each year (≥20 h)', 'Status']} grouped>
          {packet.cpe.map((row) => (
            // A person's row and basis line share a sheet.
            <tbody key={row.id} className="packet-cpe-person">
              <tr className={row.basis ? 'packet-cpe-has-basis' : undefined}>
                <td>{row.name}</td>
                <td>{row.roles}</td>
                <td>{row.total}</td>
                <td>{row.government}</td>
                <td>{row.years}</td>
                <td className={row.standing === 'On track' ? 'packet-good' : row.standing === 'Not subject' ? 'packet-plain' : 'packet-warn'}>
                  {row.standing}
                </td>
              </tr>
              {row.basis && (
                <tr className="packet-cpe-basis">
                  <td colSpan={6} className="packet-small packet-muted">
                    CPE basis for {row.name}: {row.basis}
                  </td>
                </tr>
              )}
            </tbody>
          ))}
        </Table>
      </Section>

      <Section number={4} title={titles[3]!}>
        <Sub>{sectionLabels.orgAssessments}</Sub>
        <Table heads={['Engagement', 'Determination', 'Status']}>
          {packet.assessments.map((row) => (
            <tr key={row.id}>
              <td>{row.engagement}</td>
              <td>{row.determination}</td>
              <td>{row.status}</td>
            </tr>
          ))}
        </Table>
        {packet.statements.length > 0 && (
          <>
            <Sub>{sectionLabels.teamStatements}</Sub>
            <Table heads={['Engagement', 'Team member', 'Role', 'Statement received']}>
              {packet.statements.map((row) => (
                <tr key={row.id}>
                  <td>{row.engagement}</td>
                  <td>{row.member}</td>
                  <td>{row.role}</td>
                  <td>{row.statement}</td>
                </tr>
              ))}
            </Table>
          </>
        )}
        {packet.affirmations.length > 0 && (
          <>
            <Sub>{sectionLabels.annualAffirmations}</Sub>
            <Table heads={['Staff member', 'Year', 'Affirmation received']}>
              {packet.affirmations.map((row) => (
                <tr key={row.id}>
                  <td>{row.member}</td>
                  <td>{row.year}</td>
                  <td>{row.received}</td>
                </tr>
              ))}
            </Table>
          </>
        )}
      </Section>

      <Section number={5} title={titles[4]!}>
        {packet.plan.length === 0 ? (
          <None>No quality plan recorded for the period.</None>
        ) : (
          <Table heads={['Year', 'Activity', 'Owner', 'Target', 'Performed']}>
            {packet.plan.map((row) => (
              <tr key={row.id}>
                <td>{row.year}</td>
                <td>{row.activity}</td>
                <td>{row.owner}</td>
                <td>{row.target}</td>
                <td>{row.performed}</td>
              </tr>
            ))}
          </Table>
        )}
      </Section>

      <Section number={6} title={titles[5]!}>
        {packet.members.length === 0 ? (
          <None>No committee roster recorded.</None>
        ) : (
          <>
            <Sub>Governance body</Sub>
            <Table heads={['Member', 'Role', 'Term']}>
              {packet.members.map((row) => (
                <tr key={row.id}>
                  <td>{row.member}</td>
                  <td>{row.role}</td>
                  <td>{row.term}</td>
                </tr>
              ))}
            </Table>
          </>
        )}
        {packet.communications.length === 0 ? (
          <None>No communications recorded for the period.</None>
        ) : (
          <>
            <Sub>Communications during the period</Sub>
            <Table heads={['Date', 'Type', 'Subject', 'How']}>
              {packet.communications.map((row) => (
                <tr key={row.id}>
                  <td>{row.date}</td>
                  <td>{row.type}</td>
                  <td>{row.subject}</td>
                  <td>{row.how}</td>
                </tr>
              ))}
            </Table>
          </>
        )}
      </Section>

      <Section number={7} title={titles[6]!}>
        {packet.engagements.map((engagement) => (
          <div key={engagement.id} className="packet-engagement">
            <p className="orv-keep-with-next">
              <strong>{engagement.title}</strong>
              <span className="packet-small packet-muted"> · {engagement.status}</span>
            </p>
            {engagement.findings.length === 0 ? (
              <p className="packet-none packet-indent">No findings recorded.</p>
            ) : (
              <ul className="packet-bullets">
                {engagement.findings.map((finding) => (
                  <li key={finding.id}>
                    <strong>{finding.shortId}</strong> {finding.title} —{' '}
                    <span className={finding.severe ? 'packet-severe' : 'packet-muted'}>{finding.severity}</span>
                    <span className="packet-muted">{finding.status}</span>
                  </li>
                ))}
              </ul>
            )}
          </div>
        ))}
      </Section>

      <Section number={8} title={titles[7]!}>
        {packet.peerReview === null ? (
          <None>No external peer review on file.</None>
        ) : (
          <>
            <p>{packet.peerReview.line}</p>
            <Table heads={['Reviewing organization', 'Date', 'Rating']}>
              {packet.peerReview.rows.map((row) => (
                <tr key={row.id}>
                  <td>{row.organization}</td>
                  <td>{row.date}</td>
                  <td>{row.rating}</td>
                </tr>
              ))}
            </Table>
          </>
        )}
      </Section>

      <Section number={9} title={titles[8]!}>
        {packet.inspections.length === 0 ? (
          <None>No internal inspections recorded in the period.</None>
        ) : (
          <Table heads={['Engagement', 'Date', 'Inspector', 'QC review', 'Status']}>
            {packet.inspections.map((row) => (
              <tr key={row.id}>
                <td>{row.engagement}</td>
                <td>{row.date}</td>
                <td>{row.inspector}</td>
                <td className={row.concern ? 'packet-warn-text' : undefined}>{row.review}</td>
                <td className={row.closed ? 'packet-good' : 'packet-warn'}>{row.status}</td>
              </tr>
            ))}
          </Table>
        )}
      </Section>

      <Section number={10} title={titles[9]!}>
        {packet.evidence.length === 0 ? (
          <None>No files attached to the records in this packet.</None>
        ) : (
          <>
          <p className="packet-evidence-note">
            In a folder exported with this packet, each file is named by its number and its own name (&ldquo;01
            certificate.pdf&rdquo;), and {SUMS_FILE_NAME} lists the SHA-256 of every file.
          </p>
          <Table heads={['No.', 'Record', 'File', 'Size', 'SHA-256']}>
            {packet.evidence.map((row) => (
              <tr key={row.id}>
                <td className="packet-nowrap">{row.number}</td>
                <td>{row.record}</td>
                <td className="packet-file">
                  {row.fileName}
                  <EvidenceCheck id={row.id} sha256={row.sha256} />
                </td>
                <td className="packet-nowrap">{row.size}</td>
                <td className="packet-sha256">{groupedDigest(row.sha256)}</td>
              </tr>
            ))}
          </Table>
          </>
        )}
      </Section>

      <footer className="packet-footer">Generated by Brellwick · {preparedOn}</footer>
    </>
  );
});
