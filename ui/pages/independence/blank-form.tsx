// A form printed blank for someone to sign on paper. While it is shown it is
// the page's print target, so printing puts it alone on the sheet.
import { SecondaryButton } from '../../kit/buttons';
import { PRINT_LABEL, usePrintedTitle } from '../../kit/print-button';
import { printDocument } from '../../kit/print';
import { AFFIRMATION_TEXT, STATEMENT_TEXT, organizationLine, sectionLabels } from './display';

interface BlankFormProps {
  title: string;
  subtitle: string;
  statement: string;
  label: string;
}

function BlankForm({ title, subtitle, statement, label }: BlankFormProps) {
  usePrintedTitle({ title, period: '' });
  return (
    <section className="indep-blank orv-print-target" aria-label={label}>
      <div className="indep-blank-print orv-screen-only">
        <SecondaryButton onClick={() => printDocument(title, '')}>{PRINT_LABEL}</SecondaryButton>
      </div>
      <h2 className="indep-blank-title">{title}</h2>
      <p className="indep-blank-subtitle">{subtitle}</p>
      <p className="indep-blank-statement">{statement}</p>
      <p className="indep-blank-disclosures">
        Exceptions or matters disclosed (write {'\u201c'}none{'\u201d'} if none):
      </p>
      <div className="indep-blank-line" />
      <div className="indep-blank-line" />
      <div className="indep-blank-signatures">
        {['Name (printed)', 'Signature', 'Date'].map((caption) => (
          <div key={caption} className="indep-blank-signature">
            <div className="indep-blank-line" />
            <span>{caption}</span>
          </div>
        ))}
      </div>
    </section>
  );
}

export function BlankAffirmationForm({ year, organizationName }: { year: number; organizationName: string }) {
  return (
    <BlankForm
      label="Blank affirmation form"
      title={`Annual Statement of Independence \u2014 ${year}`}
      subtitle={organizationLine(organizationName)}
      statement={AFFIRMATION_TEXT}
    />
  );
}

export function BlankStatementForm(props: { title: string; entity?: string; organizationName: string }) {
  const organization = organizationLine(props.organizationName);
  return (
    <BlankForm
      label="Blank independence statement"
      title={`${sectionLabels.blankStatementTitle} \u2014 ${props.title}`}
      subtitle={props.entity ? `${organization} \u00b7 ${props.entity}` : organization}
      statement={STATEMENT_TEXT}
    />
  );
}
