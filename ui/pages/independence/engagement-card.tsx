// One engagement of the audit year: its assessment (summary or editor) and,
// for GAGAS work, its team.
import { useState, type ReactNode } from 'react';
import type { DataClient } from '../../client/data-client';
import { isGagasCategory, type Engagement, type IndependenceAssessment } from '../../client/records/engagements';
import { DashedButton } from '../../kit/buttons';
import { RecordAttachments, type RecordFiles } from '../../kit/attachments';
import type { AttachableTable } from '../../client/records/attachments';
import { Card, CardHead } from '../../kit/cards';
import { entityLine } from '../../kit/engagement-labels';
import { Pill } from '../../kit/pill';
import { AssessmentEditor } from './assessment-editor';
import { determinationLabels, determinationTones } from './assessment-rules';
import { AssessmentSummary } from './assessment-summary';
import { HistoryLink } from '../../kit/record-history';

export interface EngagementCardProps {
  client: DataClient;
  engagement: Engagement;
  assessment: IndependenceAssessment | undefined;
  editing: boolean;
  onEdit: (open: boolean) => void;
  reload: () => Promise<void>;
  onAssessmentSaved: (stored: IndependenceAssessment) => void;
  /** The team card, for GAGAS engagements. */
  children?: ReactNode;
  /** A record's files, from the page's one read. */
  filesOf: (table: AttachableTable, recordId: string) => RecordFiles;
}

export function EngagementCard({
  client,
  engagement,
  assessment,
  editing,
  onEdit,
  reload,
  onAssessmentSaved,
  children,
  filesOf,
}: EngagementCardProps) {
  const [starting, setStarting] = useState(false);
  const gagas = isGagasCategory(engagement.category);

  const start = async () => {
    setStarting(true);
    try {
      await client.createIndependenceAssessment(engagement.id);
    } catch {
      // The engagement stays unassessed; the button is there to try again.
      setStarting(false);
      return;
    }
    await reload();
    setStarting(false);
    onEdit(true);
  };

  const determination = assessment?.determination;
  let body: ReactNode;
  if (!gagas) {
    body = <p className="indep-not-required">Independence assessment not required {'\u2014'} non-GAGAS engagement.</p>;
  } else if (!assessment) {
    body = (
      <div className="indep-unassessed">
        <span className="indep-unassessed-text">Not yet assessed.</span>
        <span className="orv-screen-only">
          <DashedButton disabled={starting} onClick={() => void start()}>
            + Start assessment
          </DashedButton>
        </span>
      </div>
    );
  } else if (editing) {
    body = (
      <AssessmentEditor
        key={assessment.id}
        client={client}
        assessment={assessment}
        onSaved={onAssessmentSaved}
        onDone={() => onEdit(false)}
      />
    );
  } else {
    body = <AssessmentSummary assessment={assessment} onEdit={() => onEdit(true)} />;
  }

  return (
    <Card className="indep-engagement" label={engagement.title}>
      <CardHead tools={determination ? <Pill tone={determinationTones[determination]}>{determinationLabels[determination]}</Pill> : null}>
        <h2 className="indep-engagement-title">{engagement.title}</h2>
        <p className="indep-engagement-entity">{entityLine(engagement)}</p>
      </CardHead>
      <div className="indep-engagement-body">{body}</div>
      {assessment ? (
        <RecordAttachments
          table="independence_assessment"
          recordId={assessment.id}
          recordName={`${engagement.title} assessment`}
          {...filesOf('independence_assessment', assessment.id)}
        />
      ) : null}
      {gagas ? children : null}
      {assessment ? <HistoryLink table="independence_assessment" recordId={assessment.id} name={`${engagement.title} assessment`} /> : null}
    </Card>
  );
}
